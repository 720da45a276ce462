// The plain functions a console plug-in exports and the host calls, in this order:
// SetPluginId, SetPluginName, SetResourceInstanceHandle, SetHelpFile,
// SetMessageHelpFile, SetImageListOffset, Initialize, GetPluginCaption, GetImageList
// (large, then small), GetSplashUrl. Text buffers hold kOstrelPluginTextSize bytes.
#pragma once

constexpr int kOstrelPluginTextSize = 1024;

extern "C" {
using OstrelSetPluginIdFn = void (*)(int id);
using OstrelSetTextFn = void (*)(const char* text);  // name, help file, message help file
using OstrelSetResourceInstanceHandleFn = void (*)(void* instance);
using OstrelSetImageListOffsetFn = void (*)(int offset);
// Writes the root node's run-time class name into `className`. 1 on success.
using OstrelInitializeFn = int (*)(char* className, char* reserved);
// `buffer` is read (empty or not) and then receives the caption.
using OstrelGetPluginCaptionFn = void (*)(char* buffer);
// The image list's bitmap resource id and its mask colour.
using OstrelGetImageListFn = int (*)(int large, int* bitmap, unsigned* mask);
using OstrelGetSplashUrlFn = void (*)(char* url, char* parameters);
}
