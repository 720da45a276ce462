// Replies of server functions: a status field ("1" success, "0" failure) and the
// result fields, joined by "~~". A handler that wrote its own frames (file transfer,
// long operations) returns Reply::Sent() so nothing more goes out.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace qorv::server {

struct Reply {
  std::string body;    // the frame body to send; unused when `sent`
  bool sent = false;   // the handler already answered on the connection
  bool close = false;  // close the connection after this reply

  static Reply Sent() { return Reply{{}, true, false}; }
  static Reply Close() { return Reply{{}, true, true}; }
};

namespace internal {
inline void AppendField(std::string& out, std::string_view text) {
  out += "~~";
  out += text;
}
inline void AppendField(std::string& out, const std::string& text) {
  AppendField(out, std::string_view(text));
}
inline void AppendField(std::string& out, const char* text) {
  AppendField(out, std::string_view(text ? text : ""));
}
template <typename T>
requires std::is_integral_v<T>
inline void AppendField(std::string& out, T value) {
  AppendField(out, std::string_view(std::to_string(value)));
}
}  // namespace internal

// "1" followed by each field: Ok() is "1", Ok("a", 2) is "1~~a~~2". Integers are
// written in decimal (signed or unsigned as their type).
template <typename... Fields>
Reply Ok(const Fields&... fields) {
  Reply reply{"1", false, false};
  (internal::AppendField(reply.body, fields), ...);
  return reply;
}

// "0~~text": the client shows `text` as the server's error text.
inline Reply Fail(std::string_view text) {
  Reply reply{"0~~", false, false};
  reply.body += text;
  return reply;
}

}  // namespace qorv::server
