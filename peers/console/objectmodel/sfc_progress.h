// The progress callback of long operations, implemented by the console as a progress
// window: -2 stores `text` as the next window's title; 0 creates and shows it; 1 shows
// `text` and `value` and returns the window's answer; -3 shows it again; -1 destroys
// it; other codes return 1. The object model passes the server's messages (0 with the
// total, then 1 per step) through and ends every operation with -1.
#pragma once

typedef int (*SFCProgressCallback)(int code, char* text, unsigned long value);
