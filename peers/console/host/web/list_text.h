// The text of a node's list as the front end asks for it: the columns, the view mode
// and the rows. Written as text: a list of thousands of rows is not built as a JSON
// document first.
#pragma once

#include <cstddef>
#include <string>

#include "peers/console/host/node.h"

// `node`'s list: {"h","columns","mode","modes","count","rows"}, a row being
// {"h","icon","cells","kids"}. With `first` > 0 and more children than that, only the
// first `first` rows, and "rest": true: the front end draws them at once and asks for
// the others (OstrelListRowsText) after.
std::string OstrelListText(COstrelTreeListItem* node, size_t first = 0);

// The rows of `node`'s children from `from` on, at most `most` of them:
// {"h","count","from","rows"}.
std::string OstrelListRowsText(COstrelTreeListItem* node, size_t from, size_t most);
