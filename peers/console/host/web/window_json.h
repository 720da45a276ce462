// Windows as the web front end sees them: a JSON model to draw, and the user's input
// in JSON applied to the window (on the UI thread).
#pragma once

#include <nlohmann/json.hpp>

#include "peers/console/host/window.h"

nlohmann::json OstrelWindowToJson(OstrelWindow& window);
// Applies {"action": ..., ...} to the window: "set" (id, text, page), "rows" (id,
// rows, page), "sort" (id, column, page), "check" (id, path, checked, page),
// "button" (id), "page" (index), "folder" (path), "filter" (index), "choose"
// (name), "answer" (button), "cancel", "close". False when refused or unknown.
bool OstrelApplyWindowInput(OstrelWindow& window, const nlohmann::json& input);
