#pragma once
// The rule of the status row: which label of the main window shows which
// picture and text for a status indicator and its value. Pure: the window
// applies the result to its labels.

#include <cstdint>

#include "platform/text/WideText.h"

namespace indicators {

enum Indicator {
  kSignal = 0,
  kNetworkTech = 1,
  kRoaming = 2,
  kMissedCall = 3,
  kVoicePrivacy = 4,
  kUnreadSms = 5,
  kSmsFull = 6,
  kOperator = 7,
  kService = 8,
  kHandset = 9,
  kNetworkType = 10,
  kSpeedDown = 11,
  kSpeedUp = 12,
  kBytesDown = 13,
  kBytesUp = 14,
  kDataService = 15,
  kVoiceMail = 16,
};

// The empty picture every indicator shows in its "off" state and for any
// value it has no picture for.
constexpr int kEmptyPicture = 242;

// The state the rule reads besides the value.
struct Context {
  int srvStatus = 2;   // 2: in service
  int nwRat = 0;       // access technology of "Network status: "
  bool callFeatures = false;  // Main_nCall
  platform::WString operatorName;
};

struct LabelUpdate {
  int label = 0;      // control id of the label
  int picture = 0;    // bitmap id
  bool setText = false;
  int textString = 0;       // language string id, when not 0
  platform::WString text;   // otherwise this text
};

struct Effect {
  int count = 0;  // 0: nothing changes
  LabelUpdate updates[2];
};

Effect Apply(int indicator, int value, const Context& ctx);

}  // namespace indicators
