// Numbers of the texts in the message-text module (QorvRes.<LLL>) that the transport,
// the stub libraries and the command-line program show. Codes 10004-11004 (socket
// failures) are looked up in the same module by their code.
#pragma once

namespace common {

// Transport.
constexpr unsigned kMsgInvalidDescriptor = 469;       // descriptor not valid (nqrGetLastErrorC)
constexpr unsigned kMsgNotConnected = 11200;          // call on an unconnected descriptor
constexpr unsigned kMsgNotifierBadArguments = 11205;  // notifier start: bad descriptor or no sink
constexpr unsigned kMsgFileToSendNotFound = 11208;    // file to send not found
constexpr unsigned kMsgNoMoreArguments = 11209;       // a getter found no field left
constexpr unsigned kMsgMalformedReply = 11212;        // status neither 0 nor 1
constexpr unsigned kMsgConnectFailed = 11214;         // exception while connecting
constexpr unsigned kMsgLoginRefused = 11220;          // login refused by the server
constexpr unsigned kMsgEmptyUserName = 11221;         // login with an empty user name
constexpr unsigned kMsgSocketFailure = 11227;         // socket failure during a call
constexpr unsigned kMsgFileExists = 11237;            // file to receive exists, may not replace
constexpr unsigned kMsgFileSendStopped = 11241;       // file send stopped by the callback

// Stub libraries.
constexpr unsigned kMsgUnexpectedMessage = 296;    // unexpected message in a long operation
constexpr unsigned kMsgDateTimeTooShort = 360;     // date and time text too short
constexpr unsigned kMsgFileNameTooLong = 379;      // file name of 128 characters or more
constexpr unsigned kMsgNameMissing = 20131;        // name list: a name is missing
constexpr unsigned kMsgNameCountMissing = 20132;   // name list: the count is missing
constexpr unsigned kMsgNotAvailable = 20142;       // operation not available in this library
constexpr unsigned kMsgRequiredNameEmpty = 40001;  // a required name is empty
constexpr unsigned kMsgTooManyNames = 40002;       // more names than allowed / list cannot grow

// Command-line program.
constexpr unsigned kMsgUserNameNeedsDomain = 30042;  // -n/-m: name without "\" or "@"
constexpr unsigned kMsgUserNameNeedsColon = 1293;    // -m: name without ":"

// Server error numbers that open a server's error text ("[60031] ...").
constexpr unsigned kMsgServerBusy = 60031;  // server busy: the request is sent again
constexpr unsigned kMsgUserExists = 60025;  // the user exists already: no undo

// Socket failure codes looked up as message numbers.
constexpr unsigned kMsgFirstSocketCode = 10004;
constexpr unsigned kMsgLastSocketCode = 11004;

}  // namespace common
