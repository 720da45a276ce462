// Export marker of libqorvdlgs.so: the dialog classes the plug-in links against.
#pragma once

#define QORVDLGS_API __attribute__((visibility("default")))
