/*
 * Turns one indicator and its value into the label changes the window has to make. The result
 * depends only on the arguments, so the caller must pass the current service state, access
 * technology and operator name in the context. An effect with count 0 leaves the row as it is,
 * whereas the empty picture actively clears a label.
 */
#include "core/mainwindow/StatusIndicators.h"

namespace indicators {

namespace {

Effect One(int label, int picture) {
  Effect e;
  e.count = 1;
  e.updates[0].label = label;
  e.updates[0].picture = picture;
  return e;
}

// Picture of a two-state indicator: 0 empty, 1 `on`, anything else empty.
int OnOff(int value, int on) { return value == 1 ? on : kEmptyPicture; }

}  // namespace

Effect Apply(int indicator, int value, const Context& ctx) {
  const bool inService = ctx.srvStatus == 2;
  switch (indicator) {
    case kSignal:
      // Levels 0 to 5 map to pictures 229 to 234, so 3 gives 232; the 6 that OnRssi can post falls
      // outside and clears the label.
      return One(1131, value >= 0 && value <= 5 ? 229 + value : kEmptyPicture);
    case kNetworkTech: {
      // Shows the access technology of the service, not the posted value.
      int picture = 0;
      if (inService) {
        if (ctx.nwRat == 1) picture = 240;
        else if (ctx.nwRat == 2) picture = 241;
        else if (ctx.nwRat == 3) picture = 249;
      }
      if (picture) return One(1138, picture);
      // Without a known technology the roaming label 1134 is cleared too. OnSrvStatus posts
      // roaming after this indicator, which lets a valid roaming state show again.
      Effect e = One(1138, kEmptyPicture);
      e.count = 2;
      e.updates[1].label = 1134;
      e.updates[1].picture = kEmptyPicture;
      return e;
    }
    case kRoaming:
      return One(1134, inService && value >= 1 && value <= 3 ? 254 : kEmptyPicture);
    case kMissedCall:
      return One(1140, OnOff(value, 373));
    case kVoicePrivacy:
      return One(51272, OnOff(value, 381));
    case kUnreadSms:
      return One(1132, OnOff(value, 235));
    case kSmsFull:
      return One(1135, OnOff(value, 238));
    case kOperator: {
      Effect e = One(1136, 256);
      // Set even when no name follows, so that an old operator name is wiped once service is lost.
      e.updates[0].setText = true;
      if (value == 1 && inService) e.updates[0].text = ctx.operatorName;
      return e;
    }
    case kService: {
      Effect e = One(1139, 256);
      e.updates[0].setText = true;
      if (value == 0) e.updates[0].textString = 387;
      else if (value == 1) e.updates[0].textString = 388;
      return e;
    }
    case kHandset:
      if (!ctx.callFeatures) return {};
      return One(1137, OnOff(value, 246));
    case kNetworkType: {
      static constexpr int kPictures[] = {kEmptyPicture, 250, 249, 251, 240, 241, 311};
      // Shares label 1138 with kNetworkTech, so whichever is applied last decides the picture.
      // Value 4 in service gives 240.
      return One(1138, inService && value >= 0 && value <= 6 ? kPictures[value] : kEmptyPicture);
    }
    case kSpeedDown:
    case kSpeedUp: {
      Effect e = One(indicator == kSpeedDown ? 1207 : 1208, 345);
      e.updates[0].setText = true;
      e.updates[0].text = platform::WFormat("%d kbps", value);
      return e;
    }
    case kBytesDown:
      return One(1209, 406);
    case kBytesUp:
      return One(1210, 407);
    case kVoiceMail:
      return One(51271, OnOff(value, 4378));
    default:  // the data service indicator shows nothing; unknown ones are ignored
      return {};
  }
}

}  // namespace indicators
