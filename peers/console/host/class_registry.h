// The run-time class registry: a plug-in registers its node classes by name
// ("CServerTIEnum") and the host creates nodes by name (the root that Initialize names,
// nodes restored from saved paths).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "peers/console/host/node.h"
#include "peers/console/host/ostrel_api.h"

using OstrelNodeFactory = std::function<std::unique_ptr<COstrelTreeListItem>()>;

// Registers `factory` under `name` for objects of type `type`. A later registration
// of the same name replaces the earlier one (a plug-in loaded again).
OSTREL_API void OstrelRegisterClass(const std::string& name, const std::type_info& type,
                                    OstrelNodeFactory factory);
// Removes every class whose name was registered, e.g. when a plug-in is unloaded.
OSTREL_API void OstrelUnregisterClass(const std::string& name);
// A new node of class `name`; nullptr when no class has that name.
OSTREL_API std::unique_ptr<COstrelTreeListItem> OstrelCreateObject(const std::string& name);
// The registered name of `node`'s class; "" when its class was not registered.
OSTREL_API std::string OstrelClassName(const COstrelTreeListItem& node);

// In a plug-in's source file: registers `Class` under its own name at load.
#define OSTREL_IMPLEMENT_DYNCREATE(Class)                                                \
  static const bool Class##_registered = [] {                                            \
    OstrelRegisterClass(#Class, typeid(Class), [] { return std::make_unique<Class>(); }); \
    return true;                                                                          \
  }()
