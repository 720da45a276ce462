// The node page and the page fragments nodes write into their comments. Pure
// functions of their arguments, so they are tested without a host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "peers/console/host/node.h"

// Captions of a server's fixed children (text resources).
enum : int {
  kIdsMyOrganization = 20010,
  kIdsAllConfigurations = 20011,
  kIdsAllBackupSets = 20012,
  kIdsMonitoring = 20013,
  kIdsServerConfiguration = 20014,
  kIdsTools = 20015,
};
// Flag texts: 11017 for the value 1, 11016 for any other value.
enum : int { kIdsFlagOff = 11016, kIdsFlagOn = 11017 };

constexpr size_t kPageCaptionLimit = 50;

// The node page: "<folder>/html/frame.htm" with the lines NodeCaption, NodeImage and
// NodeComment; in view mode 3 "framehdr.htm" and the greeting line first. A caption
// longer than 50 characters is cut to 50 and "..." appended; the caption is plain
// text and escaped here. `comment` is page markup and goes in as it is: the caller
// escapes the server's texts in it.
htmlViewInfo NodePage(const std::string& installFolder, int viewMode, const std::string& caption,
                      const std::string& image, const std::string& comment);

// The "label%d=%s" and "value%d=%s" lines of a leaf page, numbered from 1, for
// `rows` of label and value; both are plain text and escaped here.
std::vector<std::string> LeafLines(const std::vector<std::pair<std::string, std::string>>& rows);

// The tutorial page's navigation lines for the node at `path` (its tree path). The
// server's path is `path` cut before the first segment that is one of the fixed
// children's captions (in the order of kIdsMyOrganization..kIdsServerConfiguration);
// the root caption is the path's first segment.
std::vector<std::string> NavigationLines(const std::string& path,
                                         const std::vector<std::string>& fixedCaptions);
// The five captions NavigationLines needs, from the resource file.
std::vector<std::string> ServerChildCaptions();

// A link that runs `command` on the node (grey and inert when not `enabled`). `tip` is
// plain text and escaped here; `text` is page markup.
std::string CommandLink(const std::string& tip, int command, const std::string& text, bool enabled);
// A link that selects the node at `path`.
std::string NavigationLink(const std::string& tip, const std::string& path, const std::string& text);
// A check box that runs `command` when clicked.
std::string CheckBoxLink(int command, const std::string& tip, bool checked, const std::string& text);
// The text resource for an on/off setting: 11017 for 1, 11016 otherwise.
std::string FlagText(int value);

// Writes `templateFile` with every "$DOMAIN$" replaced by `domain` and each line ended
// by CR LF into "<folder>/html/splash/hrwx.htm"; returns that path ("" when the
// template cannot be read or the page not written). `domain` is escaped.
std::string WriteSplashPage(const std::string& installFolder, const std::string& templateFile,
                            const std::string& domain);
