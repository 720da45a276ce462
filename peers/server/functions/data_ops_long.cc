/*
 * Runs a server function as a long operation, and relays one that another server runs.
 * RunLongOperation answers "1", records an activity, and gives the body a progress callback; after
 * the first failed send, later calls return false without sending. FollowPeerOperation passes the
 * other server's progress through such a callback until it ends.
 */
#include "peers/server/functions/data_ops_long.h"

#include "peers/server/activities.h"
#include "peers/server/peer_client.h"
#include "peers/server/session.h"
#include "peers/server/wire_text.h"
#include "transport/codec/argument_cursor.h"

namespace qorv::server {

Reply RunLongOperation(Session& session, const std::string& operation, const std::string& subject,
                       const std::function<bool(const ProgressFn&, std::string& error)>& body) {
  // If the opening "1" cannot be sent, the body never runs.
  if (!session.SendFrame("1")) return Reply::Close();
  ActivityScope activity(session, operation, subject);
  bool connected = true;
  ProgressFn progress = [&](int code, const std::string& text, unsigned long value) {
    // The clients read each message into 1024 bytes.
    connected = connected && session.Display(code, WireText(text, 900), value).has_value();
    return connected;
  };
  std::string error;
  bool ok = false;
  try {
    ok = body(progress, error);
  } catch (const std::exception& e) {
    // An exception's text becomes the failure reason, so the activity is still finished.
    error = e.what();
  }
  // A client that has gone outranks the body's result: nothing more is sent to it.
  if (!connected) {
    activity.Finish("Failed: the client has gone");
    return Reply::Close();
  }
  if (ok) {
    activity.Finish("Completed");
    return session.Quit() ? Reply::Sent() : Reply::Close();
  }
  activity.Finish("Failed: " + error);
  return session.QuitFalse(WireText(error, 900)) ? Reply::Sent() : Reply::Close();
}

bool FollowPeerOperation(PeerClient& peer, const ProgressFn& progress, std::string& error) {
  for (;;) {
    std::string message;
    if (!peer.ReceiveFrame(message)) {
      error = peer.error();
      return false;
    }
    std::vector<std::string> fields = codec::SplitFields(message);
    if (fields[0] == "DisplayProc" && fields.size() >= 4) {
      if (!progress(codec::FieldToInt(fields[1]), fields[2], codec::FieldToULong(fields[3]))) {
        error = "The client has gone";
        return false;
      }
      if (!peer.SendFrame("1")) {
        error = peer.error();
        return false;
      }
    } else if (fields[0].starts_with("quit_false")) {
      // "quit_false:" is 11 characters, so the reason starts after the colon; a bare "quit_false"
      // gets a general reason.
      error = fields[0].size() > 11 ? fields[0].substr(11) : "The other server failed";
      return false;
    } else if (fields[0] == "quit") {
      return true;
    } else if (fields[0] == "0") {
      // A "0" answer is a refusal, with the reason in field 1 when it is given.
      error = fields.size() > 1 ? fields[1] : "The other server failed";
      return false;
    }
    // Anything else is not ours to answer; the other server goes on.
  }
}

}  // namespace qorv::server
