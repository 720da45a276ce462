/*
 * Builds the fleet section's HTML from the rows it is given. The output is a style block, a title
 * with a check-again link, and a two-row header. Under that comes one body row per server and,
 * when the filter names a row with figures, a second table of that server's users past the chosen
 * age. Every text comes through the `text` callback. Clicks reach the host in one of two ways: as
 * an ItemCommand number, or as a NavigateTo tree path. When a row is still being checked, or was
 * answered without figures, its remaining cells are merged into one spanning cell, so each row
 * still fills the ten columns.
 */
#include "plugin/fleet/fleet_page.h"

#include "peers/console/host/host_services.h"

namespace {

// A text as a JavaScript string literal's content inside a double-quoted literal.
std::string JsString(const std::string& text) {
  // Backslash and double quote get a backslash in front, so `a"b` becomes `a\"b`. Line breaks
  // become spaces because a raw line break would end the literal.
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n' || c == '\r') {
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

// The href '#' keeps the link reachable by keyboard, and "return false" stops the browser from
// following it. The command goes in with %d, so only the tip and the text need escaping.
std::string CommandAnchor(int command, const std::string& text, const std::string& tip) {
  return OstrelFormatString(
      "<a href='#' class='fig' title='%s' onclick='window.external.ItemCommand(%d);return false'>%s</a>",
      OstrelHtmlEscape(tip).c_str(), command, OstrelHtmlEscape(text).c_str());
}

std::string DateText(unsigned long dosTime, const std::function<std::string(int)>& text) {
  // A negative time from DosTimeToTime is shown as the kIdsFleetNever text.
  std::time_t when = DosTimeToTime(dosTime);
  if (when < 0) return text(kIdsFleetNever);
  // The "YYYY-MM-DD HH:MM" form needs 17 bytes with its terminator, well inside 32.
  char buffer[32] = {};
  std::tm parts{};
  // localtime_r is used because localtime's shared buffer is not fit for use across threads.
  localtime_r(&when, &parts);
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &parts);
  return buffer;
}

constexpr const char* kStyle =
    "<style>table.fleet{border-collapse:collapse;margin:8px 0 12px;font-size:13px}"
    "table.fleet th,table.fleet td{border-bottom:1px solid #d8dee4;padding:4px 10px;text-align:left;"
    "vertical-align:top}table.fleet th{background:#f3f5f7;font-weight:600;color:#323f4b}"
    "table.fleet td.num,table.fleet th.num{text-align:right;font-variant-numeric:tabular-nums}"
    "table.fleet th.group{text-align:center;border-bottom:1px solid #c4cbd4}"
    "table.fleet th.num,table.fleet td.num,table.fleet td.drive{white-space:nowrap}"
    "table.fleet a.fig{color:#1a5fb4}table.fleet a.fig:focus{outline:2px solid #1a5fb4}"
    ".fleet-ok{color:#1b7f3b}.fleet-bad{color:#b42318;font-weight:600}.fleet-wait,.fleet-note{color:#616e7c}"
    ".fleet-warn{color:#8a5a00}.fleet-err{color:#b42318}ul.fleet-msg{margin:0;padding-left:16px}"
    "h2.fleet{font-size:16px;margin:18px 0 4px}</style>";

std::string StateCell(bool good, const std::string& yes, const std::string& no) {
  // A true state gets the green class and the `yes` text; a false one gets the red class and the
  // `no` text.
  return std::string("<td class='") + (good ? "fleet-ok'>" : "fleet-bad'>") + OstrelHtmlEscape(good ? yes : no) + "</td>";
}

}  // namespace

std::string FleetNavigationLink(const std::string& path, const std::string& text, const std::string& tip) {
  // The path is escaped for JavaScript first and for HTML second. The attribute is HTML-decoded
  // before the script reads it, so `\"` arrives intact as an escaped quote.
  return OstrelFormatString(
      "<a href='#' class='fig' title='%s' onclick='window.external.NavigateTo(\"%s\");return false'>%s</a>",
      OstrelHtmlEscape(tip).c_str(), OstrelHtmlEscape(JsString(path)).c_str(),
      OstrelHtmlEscape(text).c_str());
}

std::string FleetUserPath(const std::string& serverPath, const FleetPaths& paths, const FleetUser& user) {
  // For example, server path "S/a", organization "Org", organizations {"East","Sub"} and name "u1"
  // give "S/a/Org/East/Sub/u1".
  std::string path = serverPath + "/" + paths.organization;
  for (const std::string& organization : user.organizations) path += "/" + organization;
  return path + "/" + user.name;
}

std::string FleetSectionHtml(const std::vector<FleetRow>& rows, const FleetPaths& paths,
                             const FleetFilter& filter, std::time_t now,
                             const std::function<std::string(int)>& text) {
  // The open tip is the same for every link, so it is read once.
  const std::string tip = text(kIdsFleetOpenTip);
  std::string html = kStyle;
  html += "<h2 class='fleet' id='fleet-title'>" + OstrelHtmlEscape(text(kIdsFleetTitle)) + "</h2>";
  html += "<p class='fleet-note'>" + OstrelHtmlEscape(text(kIdsFleetIntro)) + " " +
          CommandAnchor(kCmdFleetCheckAgain, text(kIdsFleetCheckAgain), text(kIdsFleetCheckAgain)) + "</p>";
  // Two header rows: the three ages under one "no backup for" heading.
  auto header = [&](int id, const char* span) {
    return std::string("<th scope='col' ") + span + ">" + OstrelHtmlEscape(text(id)) + "</th>";
  };
  html += "<table class='fleet' aria-labelledby='fleet-title'><thead><tr>";
  for (int id : {kIdsFleetServer, kIdsFleetReachable, kIdsFleetLoggedOn, kIdsFleetVersion}) {
    html += header(id, "rowspan='2'");
  }
  html += header(kIdsFleetUsers, "rowspan='2' class='num'");
  html += "<th scope='colgroup' colspan='3' class='group'>" + OstrelHtmlEscape(text(kIdsFleetNoBackupFor)) + "</th>";
  html += header(kIdsFleetDrive, "rowspan='2'") + header(kIdsFleetMessages, "rowspan='2'") + "</tr><tr>";
  for (int id : {kIdsFleetOlder1, kIdsFleetOlder7, kIdsFleetOlder30}) html += header(id, "class='num'");
  html += "</tr></thead><tbody>";
  for (size_t i = 0; i < rows.size(); ++i) {
    const FleetRow& row = rows[i];
    const FleetServerHealth& health = *row.health;
    const std::string& server = row.serverPath;
    html += "<tr data-server='" + OstrelHtmlEscape(health.name) + "'><th scope='row'>" +
            FleetNavigationLink(server, health.name, tip) + "</th>";
    // Column count: one row header, then nine cells (reachable, logged on, version, users, three
    // ages, drive, messages).
    if (!health.answered) {
      html += "<td class='fleet-wait' colspan='9'>" + OstrelHtmlEscape(text(kIdsFleetChecking)) + "</td></tr>";
      continue;
    }
    html += StateCell(health.reachable, text(kIdsFleetYes), text(kIdsFleetNo));
    html += StateCell(row.loggedOn, text(kIdsFleetYes), text(kIdsFleetNo));
    // An empty version shows as an en dash and gets no link.
    html += "<td>" + (health.version.empty() ? std::string("&ndash;") : FleetNavigationLink(server, health.version, tip)) + "</td>";
    if (!health.queried) {
      // Here the three state cells are drawn and six remain. A reachable server without figures
      // shows the no-password text; an unreachable one shows its probe error.
      const std::string why = health.reachable ? text(kIdsFleetNoPassword) : health.error;
      html += "<td class='fleet-note' colspan='6'>" + OstrelHtmlEscape(why) + "</td></tr>";
      continue;
    }
    html += "<td class='num'>" +
            FleetNavigationLink(server + "/" + paths.organization, std::to_string(health.users.size()), tip) + "</td>";
    for (size_t age = 0; age < std::size(kFleetAges); ++age) {
      size_t count = UsersOlderThan(health, kFleetAges[age], now).size();
      html += "<td class='num'>";
      // Only the first kFleetFilterServers rows, and only non-zero counts, become filter links.
      // Row 2, age 1 gives 26210 + 7 = 26217, which Command decodes back as 7 / 3 = 2 and 7 % 3 =
      // 1.
      if (i < static_cast<size_t>(kFleetFilterServers) && count > 0) {
        html += CommandAnchor(kCmdFleetFilterFirst + static_cast<int>(i * 3 + age), std::to_string(count),
                              text(kIdsFleetFilterTip));
      } else {
        html += std::to_string(count);
      }
      html += "</td>";
    }
    html += "<td class='drive'>" +
            FleetNavigationLink(server + "/" + paths.drive,
                                OstrelFormatString(text(kIdsFleetUsedFree).c_str(), health.diskUsed.c_str(),
                                                   health.diskFree.c_str()),
                                tip) +
            "</td><td>";
    if (health.messages.empty()) {
      html += "<span class='fleet-ok'>" + OstrelHtmlEscape(text(kIdsFleetNoProblems)) + "</span>";
    } else {
      html += "<ul class='fleet-msg'>";
      for (const FleetMessage& message : health.messages) {
        // Messages of type 1 are styled as warnings; every other type is styled as an error.
        html += std::string("<li class='") + (message.type == 1 ? "fleet-warn'>" : "fleet-err'>") +
                FleetNavigationLink(server + "/" + paths.monitoring, message.when + " " + message.text, tip) + "</li>";
      }
      html += "</ul>";
    }
    html += "</td></tr>";
  }
  html += "</tbody></table>";

  // The filter can point past the current rows, or at a row that has no figures. In either case
  // only the table is returned.
  if (filter.row < 0 || filter.row >= static_cast<int>(rows.size()) || !rows[filter.row].health->queried) {
    return html;
  }
  const FleetRow& row = rows[filter.row];
  // `filter.age` indexes kFleetAges. It also offsets kIdsFleetOlder1, which relies on Older1,
  // Older7 and Older30 being consecutive in the enum.
  const int days = kFleetAges[filter.age];
  // The host's pane scrolls to it: the list opens below the fold.
  html += "<h2 class='fleet' id='fleet-users' data-scroll-to>" +
          OstrelHtmlEscape(OstrelFormatString(text(kIdsFleetFilterCaption).c_str(), row.health->name.c_str(),
                                              text(kIdsFleetOlder1 + filter.age).c_str())) +
          "</h2><p>" + CommandAnchor(kCmdFleetCloseList, text(kIdsFleetCloseList), text(kIdsFleetCloseList)) + "</p>";
  std::vector<const FleetUser*> users = UsersOlderThan(*row.health, days, now);
  if (users.empty()) return html + "<p>" + OstrelHtmlEscape(text(kIdsFleetNoUsers)) + "</p>";
  html += "<table class='fleet' aria-labelledby='fleet-users'><thead><tr><th scope='col'>" +
          OstrelHtmlEscape(text(kIdsFleetUsers)) + "</th><th scope='col'>" +
          OstrelHtmlEscape(text(kIdsFleetLastBackup)) + "</th></tr></thead><tbody>";
  for (const FleetUser* user : users) {
    html += "<tr><td>" + FleetNavigationLink(FleetUserPath(row.serverPath, paths, *user), user->name, tip) +
            "</td><td>" + OstrelHtmlEscape(DateText(user->lastBackup, text)) + "</td></tr>";
  }
  return html + "</tbody></table>";
}
