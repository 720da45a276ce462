// What the nodes under a user configuration need from the configuration node above
// them: the configuration and its environment. The configuration node implements it;
// the nodes below find it among their ancestors.
#pragma once

class COstrelTreeListItem;
class SFCUserConfiguration;
class CUserConfigurationEnv;

class IConfigurationContext {
 public:
  virtual ~IConfigurationContext() = default;
  virtual SFCUserConfiguration* GetConfiguration() = 0;
  virtual CUserConfigurationEnv* GetConfigurationEnv() = 0;
};

// The nearest ancestor of `node` (or `node` itself) that is a configuration; nullptr
// when none is.
IConfigurationContext* FindConfigurationContext(COstrelTreeListItem* node);
