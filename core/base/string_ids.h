// Ids of the string-table texts that code names directly.
#pragma once

namespace qtm::ids {

// Message box captions.
inline constexpr int kCaptionWarning = 32992;      // failed operations, rejected values
inline constexpr int kCaptionError = 32993;        // invalid input, port and file errors
inline constexpr int kCaptionInformation = 32994;  // notices
inline constexpr int kCaptionQuestion = 32995;     // Yes/No confirmations

// The serial port.
inline constexpr int kPortCloseFailedAtExit = 33002;  // port number, error code
inline constexpr int kPortOpenFailed = 33003;         // error code
inline constexpr int kPortAlreadyOpen = 33004;
inline constexpr int kPortCloseFailed = 33005;        // error code
inline constexpr int kPortSwitchFailed = 33000;          // port number, error code
inline constexpr int kPortSwitchFailedTryOther = 33001;  // port number, error code

// The standard message of a number outside its range: minimum, maximum.
inline constexpr int kRangeMessage = 61716;

}  // namespace qtm::ids
