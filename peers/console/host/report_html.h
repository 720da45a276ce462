// Report XML to HTML: a report the shell "opens" is shown as the HTML its stylesheet
// makes of it. libxslt is used here and nowhere else in the host.
#pragma once

#include <string>

#include "peers/console/host/ostrel_api.h"

// Renders the report at `xmlPath` (a local path) with the stylesheet its
// <?xml-stylesheet href="..."?> names; a relative href is taken from the report's
// folder. True with the page in `html`; false with a sentence for the user in `error`
// (no stylesheet named, a stylesheet missing, broken or not a local file, a report
// that is not well-formed, a failed transformation).
// The report is untrusted: its entities are not expanded, its DTD and anything outside
// it are not read, and neither it nor the stylesheet reaches the network. Call on one
// thread at a time (the UI thread).
OSTREL_API bool OstrelRenderReport(const std::string& xmlPath, std::string& html, std::string& error);

// A page that says why `file` cannot be shown (`error`), with both texts escaped.
OSTREL_API std::string OstrelReportErrorPage(const std::string& file, const std::string& error);
