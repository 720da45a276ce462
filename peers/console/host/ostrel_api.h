// Export marker of libOstrel21.so: classes and functions that plug-ins link against.
#pragma once

#define OSTREL_API __attribute__((visibility("default")))
