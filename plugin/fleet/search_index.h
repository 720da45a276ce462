// The names of one server that the search box finds: users, organizations,
// configurations and backup sets, each with the tree path of the node that shows it.
// Built once from the object model and kept current by the server's events, so a
// keystroke costs one scan of the names in memory, never a call to the server.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class SearchKind { kUser, kOrganization, kConfiguration, kBackupSet };

struct SearchEntry {
  SearchKind kind = SearchKind::kUser;
  std::string name;
  std::string where;  // the organization or configuration it sits in ("" at the top)
  std::string path;   // tree path of its node
};

class CSearchIndex {
 public:
  void Clear();
  void Add(SearchEntry entry);
  // Takes out every entry of `kind` named `name` (without regard to case); their number.
  size_t Remove(SearchKind kind, const std::string& name);
  size_t Size() const { return entries_.size() - removed_; }

  // The entries whose name holds `query` without regard to case (ASCII letters), those
  // whose name starts with it first, each group in the order added; at most `limit`
  // appended to `out`. An empty query finds nothing.
  void Find(const std::string& query, size_t limit, std::vector<const SearchEntry*>& out) const;

 private:
  // The folded names, each ended by '\n', scanned as one text; starts_[i] is where
  // entry i begins. Removed entries keep their place (their name is blanked) until
  // enough of them call for a rebuild.
  void Rebuild();

  std::vector<SearchEntry> entries_;
  std::vector<bool> live_;
  std::vector<size_t> starts_;
  std::string folded_;
  size_t removed_ = 0;
};

// `text` with ASCII letters in lower case.
std::string FoldCase(const std::string& text);
