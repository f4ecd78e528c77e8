#pragma once
// The escape-sequence parser of the terminal: bytes in, calls on a dispatch
// interface out. It keeps only the grammar (text, escape, control sequence,
// skip states, intermediates, parameters); what a byte means is decided by
// the terminal state behind `IVtDispatch`. Parameters are capped, so no input
// can overflow them, and the state persists across calls, so a sequence may
// arrive split over any number of reads.

#include <array>
#include <cstdint>

namespace terminal {

class IVtDispatch {
 public:
  virtual ~IVtDispatch() = default;
  // A byte in text state (printable, 8-bit or control).
  virtual void Text(uint8_t c) = 0;
  // A control byte (< 32) that arrived inside an escape or control sequence;
  // it takes effect without ending the sequence.
  virtual void ControlInSequence(uint8_t c) = 0;
  // ESC followed by a byte 0x20-0x5F other than '[' and the intermediates.
  virtual void EscDispatch(uint8_t final) = 0;
  // ESC, one or two intermediates 0x23-0x2B, and a final '0'..'Z'.
  virtual void Designate(uint8_t intermediate, uint8_t previous, uint8_t final) = 0;
  // ESC [ ... final (0x40-0x7F).
  virtual void CsiDispatch(uint8_t final) = 0;
};

class VtParser {
 public:
  static constexpr int kMaxParams = 10;
  // Larger values saturate here: no screen is anywhere near this size.
  static constexpr uint32_t kMaxParamValue = 32767;

  enum State : uint8_t { kText = 0, kEscape = 1, kCsi = 2, kSkipLf = 3 };

  explicit VtParser(IVtDispatch& dispatch) : d_(dispatch) {}

  void Feed(uint8_t c);
  // Called by the state when ESC is executed in text state.
  void EnterEscape();
  // After a carriage return that started a new line: a following LF is
  // swallowed, anything else is handled as usual. Ends any open sequence.
  void SkipFollowingLf() { state_ = kSkipLf; }
  void Reset();

  State state() const { return state_; }
  // Parameter n (0-based) of the last control sequence; 0 when missing.
  uint32_t Param(int n) const { return n < count_ ? params_[n] : 0; }
  // Parameter n with 0 and missing read as `def`.
  uint32_t ParamOr(int n, uint32_t def) const {
    const uint32_t v = Param(n);
    return v == 0 ? def : v;
  }
  int paramCount() const { return count_; }
  uint8_t Marker() const { return marker_; }

 private:
  void FeedEscape(uint8_t c);
  void FeedCsi(uint8_t c);

  IVtDispatch& d_;
  State state_ = kText;
  uint8_t intermediate_ = 0, previous_ = 0, marker_ = 0;
  std::array<uint32_t, kMaxParams> params_{};
  int count_ = 0;
};

}  // namespace terminal
