#include "platform/os/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/os/file.h"

namespace os {
namespace fs = std::filesystem;
namespace {

// Far beyond any settings file a person writes; a bigger file is treated as unreadable rather
// than loaded whole.
constexpr size_t kMaxFileBytes = 4u << 20;

constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                      "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// True when `key` lies strictly below `parent`.
bool is_below(std::string_view key, std::string_view parent) {
  if (parent.empty()) return !key.empty();
  return key.size() > parent.size() && key[parent.size()] == '\\' &&
         iequal(key.substr(0, parent.size()), parent);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// A key path as stored: one trailing '\' dropped; empty names (inside or at the end), NUL bytes
// and line breaks refused, since a section header holds none of them.
std::optional<std::string> normalize_key(std::string_view key) {
  if (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  if (key.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  if (key.empty()) return std::string();
  if (key.front() == '\\' || key.back() == '\\' ||
      key.find("\\\\") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(key);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = fold(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> parse_quoted(std::string_view s, size_t& pos) {
  std::string out;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    char n = s[i + 1];
    if (n == '\\' || n == '"') {
      out += n;
      ++i;
    } else if (n == 'x' && i + 3 < s.size() && hex_digit(s[i + 2]) >= 0 &&
               hex_digit(s[i + 3]) >= 0) {
      int byte = hex_digit(s[i + 2]) * 16 + hex_digit(s[i + 3]);
      if (byte == 0) return std::nullopt;
      out += char(byte);
      i += 3;
    } else {
      out += c;  // a lone back-slash stands for itself
    }
  }
  return std::nullopt;  // no closing quote
}

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct Line {
  std::string raw;  // without the '\n'
  bool is_value = false;
  std::string name;
  SettingsValue value;
  bool dirty = false;  // written from name and value instead of raw
};

struct Section {
  bool has_header = false;  // false only for the lines before the first header
  bool valid = false;       // a header that names a root and a well-formed key
  SettingsRoot root = SettingsRoot::ClassesRoot;
  std::string key;
  std::string header_raw;
  bool header_dirty = false;
  std::vector<Line> lines;
};

enum class FileState { Missing, Read, Unreadable };

struct Document {
  FileState state = FileState::Missing;
  std::vector<Section> sections;  // [0] holds the lines before the first header
};

std::string value_line(const Line& l) {
  std::string out = l.name.empty() ? std::string("@") : quote(l.name);
  out += '=';
  if (l.value.type == SettingsType::Number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", l.value.number);
    out += buf;
  } else {
    out += quote(l.value.text);
  }
  return out;
}

std::string header_line(const Section& s) {
  std::string out = "[";
  out += kRootNames[size_t(s.root)];
  if (!s.key.empty()) out += "\\" + s.key;
  return out + "]";
}

std::optional<Line> parse_value_line(std::string_view t) {
  Line line;
  size_t pos = 0;
  if (t.empty()) return std::nullopt;
  if (t[0] == '@') {
    pos = 1;
  } else if (t[0] == '"') {
    auto name = parse_quoted(t, pos);
    if (!name) return std::nullopt;
    line.name = std::move(*name);
  } else {
    return std::nullopt;
  }
  while (pos < t.size() && is_space(t[pos])) ++pos;
  if (pos >= t.size() || t[pos] != '=') return std::nullopt;
  ++pos;
  while (pos < t.size() && is_space(t[pos])) ++pos;
  std::string_view rest = t.substr(pos);
  if (!rest.empty() && rest[0] == '"') {
    size_t end = 0;
    auto text = parse_quoted(rest, end);
    if (!text || !trim(rest.substr(end)).empty()) return std::nullopt;
    line.value = SettingsValue::of_text(std::move(*text));
  } else if (rest.size() > 6 && iequal(rest.substr(0, 6), "dword:")) {
    std::string_view digits = rest.substr(6);
    if (digits.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : digits) {
      int d = hex_digit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + uint32_t(d);
    }
    line.value = SettingsValue::of_number(n);
  } else {
    return std::nullopt;
  }
  line.is_value = true;
  return line;
}

Section parse_header(std::string_view raw, std::string_view t) {
  Section s;
  s.has_header = true;
  s.header_raw = std::string(raw);
  if (t.size() < 2 || t.back() != ']') return s;
  std::string_view inner = t.substr(1, t.size() - 2);
  size_t slash = inner.find('\\');
  std::string_view root = inner.substr(0, slash);
  std::string_view key = slash == std::string_view::npos ? "" : inner.substr(slash + 1);
  for (size_t i = 0; i < std::size(kRootNames); ++i) {
    if (!iequal(root, kRootNames[i])) continue;
    auto norm = normalize_key(key);
    if (!norm) return s;
    s.valid = true;
    s.root = SettingsRoot(i);
    s.key = std::move(*norm);
  }
  return s;
}

Document parse(std::string_view text) {
  Document doc;
  doc.state = FileState::Read;
  doc.sections.emplace_back();
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::string_view t = trim(raw);
    if (!t.empty() && t[0] == '[') {
      doc.sections.push_back(parse_header(raw, t));
      continue;
    }
    Section& cur = doc.sections.back();
    std::optional<Line> value;
    if (cur.valid) value = parse_value_line(t);
    if (value) {
      value->raw = std::string(raw);
      cur.lines.push_back(std::move(*value));
    } else {
      Line verbatim;
      verbatim.raw = std::string(raw);
      cur.lines.push_back(std::move(verbatim));
    }
  }
  return doc;
}

std::string serialize(const Document& doc) {
  std::string out;
  for (const Section& s : doc.sections) {
    if (s.has_header) out += (s.header_dirty ? header_line(s) : s.header_raw) + "\n";
    for (const Line& l : s.lines) out += (l.dirty ? value_line(l) : l.raw) + "\n";
  }
  return out;
}

Document load(const fs::path& path) {
  Document unreadable;
  unreadable.state = FileState::Unreadable;
  unreadable.sections.emplace_back();
  // Non-blocking: a named pipe in the file's place would hold the open until someone wrote to it.
  // It opens at once and is refused below as not a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) return unreadable;
    Document missing;
    missing.sections.emplace_back();
    return missing;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    return unreadable;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + size_t(n) > kMaxFileBytes) {
      ::close(fd);
      return unreadable;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
  }
  ::close(fd);
  return parse(text);
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The temporary copies that writes killed before their rename left: "." + name + "." and the six
// characters mkstemp chose. Only this program writes the settings (one instance at a time), so
// none of them belongs to a write still running.
void remove_stale_copies(const fs::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code type_ec;
    if (it->symlink_status(type_ec).type() == fs::file_type::regular) ::unlink(it->path().c_str());
  }
}

// Temporary file beside the target, flushed, then renamed over it: a crash leaves either the
// old file or the new one, never half of one.
// Where a change writes: the file itself, or where it points when it is a link (it is rewritten
// there and stays a link), the folder that holds it and the prefix of its temporary copies.
struct Target {
  fs::path file, folder;
  std::string temp_prefix;
};

std::optional<Target> target_of(const fs::path& path) {
  std::error_code ec;
  Target t;
  t.file = path;
  if (fs::symlink_status(path, ec).type() == fs::file_type::symlink) {
    t.file = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
  }
  t.folder = t.file.parent_path();
  if (t.folder.empty()) t.folder = ".";
  t.temp_prefix = "." + t.file.filename().string() + ".";
  return t;
}

bool store(const fs::path& path, const Document& doc) {
  if (doc.state == FileState::Unreadable) return false;
  std::optional<Target> t = target_of(path);
  if (!t) return false;
  const fs::path& target = t->file;
  const fs::path& folder = t->folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return false;
  remove_stale_copies(folder, t->temp_prefix);
  std::string tmp = (folder / (t->temp_prefix + "XXXXXX")).string();
  int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  struct stat st;
  mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = fchmod(fd, mode) == 0 && write_all(fd, serialize(doc)) && fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

bool section_is(const Section& s, SettingsRoot root, std::string_view key) {
  return s.valid && s.root == root && iequal(s.key, key);
}

bool doc_key_exists(const Document& doc, SettingsRoot root, std::string_view key) {
  if (key.empty()) return true;
  for (const Section& s : doc.sections) {
    if (s.valid && s.root == root && (iequal(s.key, key) || is_below(s.key, key))) return true;
  }
  return false;
}

// The line that holds the value: the last one in the file.
Line* find_value(Document& doc, SettingsRoot root, std::string_view key, std::string_view name) {
  Line* found = nullptr;
  for (Section& s : doc.sections) {
    if (!section_is(s, root, key)) continue;
    for (Line& l : s.lines) {
      if (l.is_value && iequal(l.name, name)) found = &l;
    }
  }
  return found;
}

bool is_blank(const Line& l) { return trim(l.raw).empty() && !l.dirty; }

Section& append_section(Document& doc, SettingsRoot root, std::string key) {
  Section& last = doc.sections.back();
  bool empty_doc = doc.sections.size() == 1 && last.lines.empty();
  if (!empty_doc && (last.lines.empty() ? last.has_header : !is_blank(last.lines.back()))) {
    last.lines.push_back(Line{});  // a blank line between sections, as a person writes them
  }
  Section s;
  s.has_header = s.valid = s.header_dirty = true;
  s.root = root;
  s.key = std::move(key);
  doc.sections.push_back(std::move(s));
  return doc.sections.back();
}

}  // namespace

const char* settings_root_name(SettingsRoot root) { return kRootNames[size_t(root)]; }

std::optional<std::string> SettingsFile::not_a_file() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  return open_error_text(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
}

void SettingsFile::remove_stale_copies() const {
  std::optional<Target> t = target_of(path_);
  if (t) os::remove_stale_copies(t->folder, t->temp_prefix);
}

bool SettingsFile::key_exists(SettingsRoot root, std::string_view key) const {
  auto norm = normalize_key(key);
  return norm && doc_key_exists(load(path_), root, *norm);
}

SettingsStatus SettingsFile::create_key(SettingsRoot root, std::string_view key) {
  auto norm = normalize_key(key);
  if (!norm) return SettingsStatus::BadName;
  Document doc = load(path_);
  if (doc_key_exists(doc, root, *norm)) return SettingsStatus::Ok;
  if (doc.state == FileState::Unreadable) return SettingsStatus::Unwritable;
  append_section(doc, root, *norm);
  // Read back what the change would write: a key the file cannot hold is refused, not reported
  // made while each retry appends another header that names something else.
  if (!doc_key_exists(parse(serialize(doc)), root, *norm)) return SettingsStatus::BadName;
  return store(path_, doc) ? SettingsStatus::Ok : SettingsStatus::Unwritable;
}

SettingsStatus SettingsFile::delete_key(SettingsRoot root, std::string_view key) {
  auto norm = normalize_key(key);
  if (!norm || norm->empty()) return SettingsStatus::BadName;
  Document doc = load(path_);
  if (doc.state == FileState::Unreadable) return SettingsStatus::Unwritable;
  if (!doc_key_exists(doc, root, *norm)) return SettingsStatus::NotFound;
  for (const Section& s : doc.sections) {
    if (s.valid && s.root == root && is_below(s.key, *norm)) return SettingsStatus::HasSubkeys;
  }
  size_t first = doc.sections.size();
  for (size_t i = doc.sections.size(); i-- > 1;) {
    if (section_is(doc.sections[i], root, *norm)) {
      doc.sections.erase(doc.sections.begin() + long(i));
      first = i;
    }
  }
  // The key above may have existed only through this one; deleting a key never deletes its
  // parent, so give the parent a section of its own.
  size_t slash = norm->rfind('\\');
  if (slash != std::string::npos) {
    std::string parent = norm->substr(0, slash);
    if (!doc_key_exists(doc, root, parent)) {
      Section s;
      s.has_header = s.valid = s.header_dirty = true;
      s.root = root;
      s.key = parent;
      doc.sections.insert(doc.sections.begin() + long(first), std::move(s));
    }
  }
  return store(path_, doc) ? SettingsStatus::Ok : SettingsStatus::Unwritable;
}

std::optional<SettingsValue> SettingsFile::query_value(SettingsRoot root, std::string_view key,
                                                       std::string_view name) const {
  auto norm = normalize_key(key);
  if (!norm) return std::nullopt;
  Document doc = load(path_);
  Line* line = find_value(doc, root, *norm, name);
  if (!line) return std::nullopt;
  return line->value;
}

SettingsStatus SettingsFile::set_value(SettingsRoot root, std::string_view key,
                                       std::string_view name, const SettingsValue& value) {
  auto norm = normalize_key(key);
  if (!norm || name.find('\0') != std::string_view::npos ||
      (value.type == SettingsType::String && value.text.find('\0') != std::string::npos)) {
    return SettingsStatus::BadName;
  }
  SettingsValue stored = value.type == SettingsType::String
                             ? SettingsValue::of_text(value.text)
                             : SettingsValue::of_number(value.number);
  Document doc = load(path_);
  if (doc.state == FileState::Unreadable) return SettingsStatus::Unwritable;
  if (!doc_key_exists(doc, root, *norm)) return SettingsStatus::NotFound;
  if (Line* line = find_value(doc, root, *norm, name)) {
    if (line->value == stored) return SettingsStatus::Ok;
    line->value = stored;
    line->dirty = true;
  } else {
    Section* target = nullptr;
    for (Section& s : doc.sections) {
      if (section_is(s, root, *norm)) target = &s;
    }
    if (!target) target = &append_section(doc, root, *norm);
    Line added;
    added.is_value = added.dirty = true;
    added.name = std::string(name);
    added.value = stored;
    // After the section's last non-blank line, so the blank line before the next section stays.
    auto at = target->lines.end();
    while (at != target->lines.begin() && is_blank(*(at - 1))) --at;
    target->lines.insert(at, std::move(added));
  }
  return store(path_, doc) ? SettingsStatus::Ok : SettingsStatus::Unwritable;
}

}  // namespace os
