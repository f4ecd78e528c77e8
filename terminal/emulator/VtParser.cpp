/*
 * Steps through text, escape and control-sequence states one byte at a time and reports finished
 * sequences to the dispatch object. In text state even ESC is handed over, and the receiver must
 * call EnterEscape to open a sequence. Parameters stay readable after dispatch, until the next ESC
 * [ or Reset.
 */
#include "terminal/emulator/VtParser.h"

namespace terminal {

void VtParser::Reset() {
  state_ = kText;
  intermediate_ = previous_ = marker_ = 0;
  params_.fill(0);
  count_ = 0;
}

void VtParser::EnterEscape() {
  state_ = kEscape;
  intermediate_ = previous_ = 0;
}

void VtParser::Feed(uint8_t c) {
  if (state_ == kSkipLf) {
    state_ = kText;
    if (c == 10) return;
  }
  if (c < 32 && (state_ == kEscape || state_ == kCsi)) {
    // The state is put back after the call, so ESC [ 1, BS, 0 C still reads its parameter as 10.
    const State keep = state_;
    d_.ControlInSequence(c);
    state_ = keep;
    return;
  }
  switch (state_) {
    case kText:
      d_.Text(c);
      break;
    case kEscape:
      FeedEscape(c);
      break;
    case kCsi:
      FeedCsi(c);
      break;
    case kSkipLf:
      break;
  }
}

void VtParser::FeedEscape(uint8_t c) {
  if (c >= 0x23 && c <= 0x2B) {
    previous_ = intermediate_;
    intermediate_ = c;
    return;
  }
  state_ = kText;
  if (intermediate_ != 0 && c >= '0' && c <= 'Z') {
    d_.Designate(intermediate_, previous_, c);
    return;
  }
  if (c == '[') {
    params_.fill(0);
    count_ = 1;
    marker_ = 0;
    intermediate_ = previous_ = 0;
    state_ = kCsi;
    return;
  }
  if (c >= 0x20 && c <= 0x5F) d_.EscDispatch(c);
}

void VtParser::FeedCsi(uint8_t c) {
  if (c >= '0' && c <= '9') {
    uint32_t& p = params_[count_ - 1];
    p = p * 10 + (c - '0');
    if (p > kMaxParamValue) p = kMaxParamValue;
  } else if (c == ';') {
    // Past the tenth parameter the count stays put, and each further value replaces the last slot.
    if (count_ < kMaxParams) ++count_;
    params_[count_ - 1] = 0;
  } else if (c == '<' || c == '=' || c == '>' || c == '?') {
    marker_ = c;
  } else if (c == '!') {
    state_ = kText;
  } else if (c >= 0x40 && c <= 0x7F) {
    state_ = kText;
    d_.CsiDispatch(c);
  }
  // Other bytes 0x20-0x3F and 8-bit bytes are ignored inside the sequence.
}

}  // namespace terminal
