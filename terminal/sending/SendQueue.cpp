/*
 * Holds the bytes to send in a chain of nodes, each with its own flags and either plain bytes or
 * an open file. New data joins at the last node and is taken from the first, a line at a time; a
 * file is read and converted block by block only when its turn comes. At least one node is kept
 * throughout, so front() and back() need no check.
 */
#include "terminal/sending/SendQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "terminal/mac/PString.h"

namespace terminal {

namespace {
// The length of a UTF-8 sequence from its first byte; 1 for anything else.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}
}  // namespace

std::string LinuxTextToLine(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: the LF's CR
    lines.push_back(c == '\n' ? '\r' : c);
  }
  return Utf8ToMacRoman(lines);
}

std::string LineTextToLinux(std::string_view text) {
  std::string out = MacRomanToUtf8(text);
  std::replace(out.begin(), out.end(), '\r', '\n');
  return out;
}

std::string UploadTextConverter::Convert(std::string_view block, bool last) {
  std::string text = carry_;
  text.append(block);
  carry_.clear();
  if (!last) {
    // Keep a final CR (its LF may open the next block) and an unfinished
    // UTF-8 sequence for the next block.
    size_t keep = 0;
    const size_t n = text.size();
    // Looks back at most three bytes for the last lead byte: a block ending in E2 82 keeps both,
    // as E2 opens three bytes, while E2 82 AC goes out whole.
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
      const uint8_t b = static_cast<uint8_t>(text[n - back]);
      if ((b & 0xC0) == 0x80) continue;
      if (Utf8Length(b) > back) keep = back;
      break;
    }
    if (keep == 0 && n > 0 && text[n - 1] == '\r') keep = 1;
    carry_ = text.substr(n - keep);
    text.resize(n - keep);
  }
  return LinuxTextToLine(text);
}

SendQueue::SendQueue(Reporter report) : report_(std::move(report)) {
  Node first;
  first.data.resize(kMinBlock);
  nodes_.push_back(std::move(first));
}

SendQueue::~SendQueue() {
  for (Node& node : nodes_) CloseFile(node);
}

void SendQueue::CloseFile(Node& node) {
  if (node.file) std::fclose(node.file);
  node.file = nullptr;
}

void SendQueue::queueBytes(const uint8_t* bytes, size_t n, int16_t flags) {
  if (n == 0) return;
  Node& last = nodes_.back();
  // Joins the last node only if the flags match and there is room behind its bytes: with offset 10
  // and count 5 the new ones go in at 15.
  if (!last.file && last.flags == flags && last.data.size() >= last.offset + last.count + n) {
    std::memcpy(last.data.data() + last.offset + last.count, bytes, n);
    last.count += n;
    return;
  }
  if (!last.file && last.count == 0) {
    last.offset = 0;
    last.flags = flags;
    if (last.data.size() < n) last.data.resize(std::max(n, kMinBlock));
    std::memcpy(last.data.data(), bytes, n);
    last.count = n;
    return;
  }
  Node node;
  node.data.resize(std::max(n, kMinBlock));
  std::memcpy(node.data.data(), bytes, n);
  node.count = n;
  node.flags = flags;
  nodes_.push_back(std::move(node));
}

void SendQueue::queueHandle(std::vector<uint8_t> block, int16_t flags) {
  if (block.empty()) return;
  Node& last = nodes_.back();
  // Read before block is moved from, as its size is lost with the move.
  const size_t n = block.size();
  if (!last.file && last.count == 0) {
    last.data = std::move(block);
    last.offset = 0;
    last.count = n;
    last.flags = flags;
    return;
  }
  Node node;
  node.data = std::move(block);
  node.count = n;
  node.flags = flags;
  nodes_.push_back(std::move(node));
}

void SendQueue::queueFile(FILE* file, int16_t flags) {
  Node node;
  node.data.resize(kFileBlock);
  node.file = file;
  node.flags = flags;
  nodes_.push_back(std::move(node));
}

void SendQueue::Refill(Node& node) {
  // The converter may hold bytes back, so read until something comes out or
  // the file ends.
  while (node.file && node.count == 0) {
    char raw[kFileBlock];
    const size_t got = std::fread(raw, 1, sizeof raw, node.file);
    const bool failed = got < sizeof raw && std::ferror(node.file);
    const bool ended = got < sizeof raw;
    // A read error counts as the end of the file: what was read before it is still converted and
    // sent.
    if (failed && report_) report_(errno != 0 ? errno : EIO, 6);
    const std::string text = node.converter.Convert(std::string_view(raw, got), ended);
    // Bytes carried over from the previous read can make the text longer than one block.
    if (node.data.size() < text.size()) node.data.resize(text.size());
    std::memcpy(node.data.data(), text.data(), text.size());
    node.offset = 0;
    node.count = text.size();
    if (ended) CloseFile(node);
  }
}

// Stops after a CR, at max, or at the end of the bytes the node holds now, so a file line that
// spans two reads comes in two calls. An empty file gives 0 although later nodes may hold data, so
// the end has to be asked of queueHasData.
size_t SendQueue::queueTakeLine(uint8_t* buffer, size_t max, int16_t& flags) {
  while (nodes_.size() > 1 && nodes_.front().count == 0 && !nodes_.front().file) nodes_.pop_front();
  Node& first = nodes_.front();
  if (first.file && first.count == 0) Refill(first);
  flags = first.flags;
  size_t n = 0;
  while (n < max && first.count > 0) {
    const uint8_t c = first.data[first.offset++];
    --first.count;
    buffer[n++] = c;
    if (c == 13) break;
  }
  if (first.count == 0 && !first.file && nodes_.size() > 1) nodes_.pop_front();
  return n;
}

bool SendQueue::queueHasData() {
  for (const Node& node : nodes_) {
    if (node.count > 0 || node.file) return true;
  }
  return false;
}

// Turns false once the file is read to its end, when its last bytes may still be queued.
bool SendQueue::uploading() const {
  for (const Node& node : nodes_) {
    if (node.file) return true;
  }
  return false;
}

void SendQueue::queueFlush() {
  // Files are closed first because their handles go with the dropped nodes; the one node left is
  // emptied for reuse.
  for (Node& node : nodes_) CloseFile(node);
  nodes_.resize(1);
  nodes_.front().count = 0;
  nodes_.front().offset = 0;
}

}  // namespace terminal
