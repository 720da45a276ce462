/*
 * Keeps one server's searchable names as a single lower-cased text, each name ended by '\n', with
 * starts_ giving each entry's offset. Add appends, Remove blanks a name in place and marks it
 * dead, and Rebuild compacts once enough are dead. Find scans the text with memmem and maps each
 * hit back to its entry by binary search over starts_.
 */
#include "plugin/fleet/search_index.h"

#include <algorithm>
#include <cstring>

std::string FoldCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void CSearchIndex::Clear() {
  entries_.clear();
  live_.clear();
  starts_.clear();
  folded_.clear();
  removed_ = 0;
}

void CSearchIndex::Add(SearchEntry entry) {
  // Taken before appending, so starts_[i] is the offset of entry i's first character.
  starts_.push_back(folded_.size());
  std::string folded = FoldCase(entry.name);
  // A name holding a line break would join two entries in the scanned text.
  std::replace(folded.begin(), folded.end(), '\n', ' ');
  folded_ += folded;
  folded_ += '\n';
  entries_.push_back(std::move(entry));
  live_.push_back(true);
}

size_t CSearchIndex::Remove(SearchKind kind, const std::string& name) {
  const std::string folded = FoldCase(name);
  size_t count = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!live_[i] || entries_[i].kind != kind || FoldCase(entries_[i].name) != folded) continue;
    live_[i] = false;
    // Blank the name in place, so the scan finds nothing there.
    size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : folded_.size() - 1;
    std::fill(folded_.begin() + starts_[i], folded_.begin() + end, '\n');
    ++removed_;
    ++count;
  }
  // Compacts only past 64 removals and over a quarter of all entries: with 301 entries, the 76th
  // removal triggers it (304 > 301).
  if (removed_ > 64 && removed_ * 4 > entries_.size()) Rebuild();
  return count;
}

void CSearchIndex::Rebuild() {
  std::vector<SearchEntry> kept;
  kept.reserve(entries_.size() - removed_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (live_[i]) kept.push_back(std::move(entries_[i]));
  }
  Clear();
  for (SearchEntry& entry : kept) Add(std::move(entry));
}

void CSearchIndex::Find(const std::string& query, size_t limit, std::vector<const SearchEntry*>& out) const {
  if (query.empty() || limit == 0) return;
  const std::string needle = FoldCase(query);
  // A needle holding '\n' could only match across a separator or a blanked name.
  if (needle.find('\n') != std::string::npos) return;
  std::vector<const SearchEntry*> prefix, inside;
  const char* text = folded_.data();
  const size_t size = folded_.size();
  size_t from = 0;
  while (from < size) {
    const void* hit = memmem(text + from, size - from, needle.data(), needle.size());
    if (hit == nullptr) break;
    size_t at = static_cast<const char*>(hit) - text;
    // The entry holding the hit, and where it ends.
    size_t index = std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin() - 1;
    if (live_[index]) {
      if (at == starts_[index]) {
        prefix.push_back(&entries_[index]);
        if (prefix.size() >= limit) break;  // nothing later can rank higher
      } else if (inside.size() < limit) {
        inside.push_back(&entries_[index]);
      }
    }
    // Resumes at the next entry's start, so each entry yields at most one hit, the first in its
    // name.
    from = index + 1 < starts_.size() ? starts_[index + 1] : size;
  }
  for (const SearchEntry* entry : prefix) {
    if (limit == 0) return;
    out.push_back(entry);
    --limit;
  }
  for (const SearchEntry* entry : inside) {
    if (limit == 0) return;
    out.push_back(entry);
    --limit;
  }
}
