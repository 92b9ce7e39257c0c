/*
 * Reads a gzip-packed JSON backup bundle as a stream, so neither its whole text nor its JSON tree
 * has to be held in memory. Each pass pulls pieces through InflatingBuffer, which unpacks and
 * checks them, into the JSON parser, which calls BundleEvents; that handler keeps a stack of open
 * containers and fills BundleFacts or hands rows to a sink. One handler serves three passes: a
 * full one that hashes the manifest, a short one for listings, and one that delivers a single
 * item's rows. CompactIdMap separately pairs old ids with new ones: ids are added, then sealed,
 * then looked up.
 */
#include "core/backup/bundle_stream.h"

#include "core/account/tenant_manager.h"
#include "core/backup/gzip_member.h"
#include "core/backup/sha256_stream.h"
#include "core/bounded_json.h"
#include "core/json_writer.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <istream>
#include <memory>
#include <streambuf>

namespace core::backup_service {
namespace {

BackupError stream_decode_failed(const std::string& reason) {
  return BackupError(QStringLiteral("Backup file decode failed: ") + QString::fromStdString(reason));
}

// The unpacked text as a stream for the JSON parser. Before the parser sees a piece, its tokens
// are measured: the parser gathers a whole text or number before it hands it on, so one huge
// token would otherwise be held whole.
class InflatingBuffer : public std::streambuf {
 public:
  // `max_bytes` caps the unpacked text; `piece` is how much of it is unpacked and checked ahead of
  // the parser at a time.
  InflatingBuffer(const QByteArray& compressed, std::size_t max_bytes, std::size_t piece)
      : source_(compressed, max_bytes), buffer_(piece, '\0') {}

  std::size_t produced() const { return source_.produced(); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::size_t got = 0;
    try {
      got = source_.read(buffer_.data(), buffer_.size());
    } catch (const GzipError& error) {
      throw stream_decode_failed(error.what());
    }
    if (got == 0) {
      // The text ended inside a multi-byte sequence, which no later byte can complete.
      if (need_ > 0) throw invalid_utf8(lead_);
      return traits_type::eof();
    }
    // Measuring comes before setg, so a piece that fails a check is never exposed to the parser.
    measure(buffer_.data(), got);
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  // The scan state lives in members because a token, an escape or a UTF-8 sequence may be split
  // between two pieces. Lengths are raw bytes: in "a\"b" the backslash and the quote after it
  // count too, which gives 4.
  void measure(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, ++position_) {
      const auto c = static_cast<unsigned char>(data[i]);
      // The parser would end the text at a NUL and pass over whatever follows it.
      if (c == 0) throw stream_decode_failed("NUL byte at byte " + std::to_string(position_));
      check_utf8(c);
      if (in_text_) {
        // The character after a backslash is taken as plain text, so an escaped quote does not end
        // the value and the second of two backslashes does not start a new escape.
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          in_text_ = false;
          continue;
        }
        if (++token_ > kMaxTextValue) throw stream_decode_failed("text value longer than " + std::to_string(kMaxTextValue) + " bytes");
        continue;
      }
      switch (c) {
        // An opening quote also resets the counter, so the text is measured from its first byte.
        case '"': in_text_ = true; [[fallthrough]];
        case ' ': case '\t': case '\n': case '\r': case '{': case '}': case '[': case ']': case ',': case ':':
          token_ = 0;
          break;
        default:
          if (++token_ > kMaxBareToken) throw stream_decode_failed("number or literal longer than " + std::to_string(kMaxBareToken) + " bytes");
      }
    }
  }

  // Strict UTF-8 (overlong forms, surrogates and values past U+10FFFF refused) and no byte-order
  // mark, which the parser would pass over. Reported at the sequence's first byte.
  void check_utf8(unsigned char c) {
    // The mark is valid UTF-8 in itself, so it needs its own test. bom_ counts the bytes matched
    // so far and must equal the position: EF at 0 makes it 1, BB at 1 makes it 2, BF at 2 makes it
    // 3.
    if (position_ == 0 && c == 0xEF) bom_ = 1;
    else if (bom_ == static_cast<int>(position_) && ((position_ == 1 && c == 0xBB) || (position_ == 2 && c == 0xBF)))
      ++bom_;
    if (bom_ == 3) throw stream_decode_failed("byte-order mark at the start");
    if (need_ > 0) {
      // The narrowed range applies to the second byte of a sequence alone; after it, any further
      // byte may be 80 to BF.
      if (c < low_ || c > high_) throw invalid_utf8(lead_);
      low_ = 0x80;
      high_ = 0xBF;
      --need_;
      return;
    }
    if (c < 0x80) return;
    lead_ = position_;
    low_ = 0x80;
    high_ = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
      need_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need_ = 2;
      // After E0, a second byte below A0 would encode a value under U+0800, which fits in two
      // bytes. After ED, one above 9F would reach the surrogates: ED A0 80 is U+D800 and is
      // refused at A0, but reported at the position of ED.
      if (c == 0xE0) low_ = 0xA0;
      if (c == 0xED) high_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need_ = 3;
      // After F0, a second byte below 90 would give a value under U+10000; after F4, one above 8F
      // would pass U+10FFFF.
      if (c == 0xF0) low_ = 0x90;
      if (c == 0xF4) high_ = 0x8F;
    } else {
      throw invalid_utf8(position_);
    }
  }

  static BackupError invalid_utf8(std::size_t at) { return stream_decode_failed("invalid UTF-8 at byte " + std::to_string(at)); }

  GzipSource source_;
  std::string buffer_;
  bool in_text_ = false;
  bool escaped_ = false;
  // Bytes counted so far in the current text, number or literal.
  std::size_t token_ = 0;
  std::size_t position_ = 0;
  std::size_t lead_ = 0;
  // Continuation bytes still due in the current sequence; 0 between characters.
  int need_ = 0;
  int bom_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

// What a value is, judged by its place in the bundle. None covers each place the code does not
// know, and whatever stands below a None container is None as well.
enum class Role {
  None, Payload, Checksum, Manifest, ManifestField, Profiles, Item, ItemField, Snapshot, SnapProfile, Tables,
  Related, TableRows, RelatedRows, Row, RowId, RowName
};

bool expects_object(Role role) {
  return role == Role::Payload || role == Role::Manifest || role == Role::Item || role == Role::Snapshot ||
         role == Role::SnapProfile || role == Role::Tables || role == Role::Related || role == Role::Row;
}
bool expects_array(Role role) { return role == Role::Profiles || role == Role::TableRows || role == Role::RelatedRows; }

// Verify reads everything and hashes the manifest, Head stops once a listing has enough, and Rows
// stops after the wanted item.
enum class Mode { Verify, Head, Rows };

// The event handler of every pass. Inside the manifest it writes the canonical text of what it
// reads (for the checksum, or for the one row a restore takes), and it follows where in the bundle
// each value stands.
class BundleEvents {
 public:
  // The hash exists in Verify mode alone, and rendering() tests for it. So Verify renders the
  // whole manifest, Rows just the row being captured, and Head nothing.
  BundleEvents(Mode mode, std::size_t max_nesting) : mode_(mode), max_nesting_(max_nesting) {
    if (mode_ == Mode::Verify) hash_ = std::make_unique<Sha256Stream>();
  }

  // Rows mode: the item whose rows go to `sink`.
  void want_rows(std::size_t index, SnapshotRowSink* sink) {
    target_ = index;
    sink_ = sink;
  }
  // The budget is in unpacked bytes. The buffer is not owned and is read only while the pass runs,
  // so it may be gone by the time take_facts is called.
  void head_budget(const InflatingBuffer* buffer, std::size_t budget) {
    head_buffer_ = buffer;
    head_budget_ = budget;
  }

  // nlohmann's SAX interface.
  bool null() {
    return scalar(Json(nullptr), [] { return std::string("null"); });
  }
  bool boolean(bool value) {
    return scalar(Json(value), [value] { return std::string(value ? "true" : "false"); });
  }
  bool number_integer(Json::number_integer_t value) {
    return scalar(Json(value), [value] { return std::to_string(value); });
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return scalar(Json(value), [value] { return std::to_string(value); });
  }
  bool number_float(Json::number_float_t value, const std::string& lexer_text) {
    // An integer past 64 bits arrives as a double; its digits are what the checksum covers.
    const std::string text = bounded_json::number_text(lexer_text);
    // No point and no exponent means an integer: 18446744073709551616, one past the unsigned
    // 64-bit range, keeps its digits here, while 1.5e3 goes on to be formatted as a double.
    if (text.find_first_of(".eE") == std::string::npos)
      return scalar(bounded_json::big_integer(text), [&text] { return text; });
    if (!std::isfinite(value)) return fail("number out of range");
    return scalar(Json(value), [value] { return json::format_double(value); });
  }
  bool string(std::string& value) {
    if (rendering()) {
      // The quoted form has to be made before the value is moved from.
      const std::string quoted = json::quote(value);
      return scalar(Json(std::move(value)), [&quoted] { return quoted; });
    }
    // A text nobody needs is not turned into a Json value, but it must still be counted in its
    // parent.
    if (role_of_next() == Role::None) {
      value_start();
      return true;
    }
    return scalar(Json(std::move(value)), [] { return std::string(); });
  }
  bool binary(Json::binary_t&) { return fail("binary value"); }
  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& name) {
    Frame& frame = frames_.back();
    if (frame.in_manifest) {
      // Manifest keys must rise strictly in byte order, so a repeated key is refused as well as
      // "b" before "a". This also lets later code rely on the order in which fields arrive.
      if (frame.count > 0 && !(name > frame.key)) return not_canonical();
      if (rendering()) {
        if (frame.count > 0) put(",");
        put(json::quote(name));
        put(":");
      }
    } else if (frame.role == Role::Payload && name == "manifest" && manifest_seen_) {
      return not_canonical();
    }
    // For an object, count is the number of keys read; for a list, value_start counts the values.
    // close() uses it to tell an empty container from a filled one.
    ++frame.count;
    frame.key = std::move(name);
    return true;
  }
  // Returning false ends the parse; run_pass then throws with the text kept here.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    return false;
  }

  // After the parse.
  bool stopped() const { return stopped_; }
  const std::string& error() const { return error_; }
  // Call it once, after the pass, because the facts are moved out. The text still waiting in the
  // buffer has to be hashed before the digest is taken. If the pass stopped at a key out of order,
  // the digest covers just the part before it.
  BundleFacts take_facts() {
    if (hash_) {
      flush_hash();
      facts_.computed = hash_->hex();
    }
    return std::move(facts_);
  }

 private:
  // One open container. `key` is the last key read in it, and so names the value that is starting
  // or has just ended.
  struct Frame {
    bool object;
    Role role;
    bool in_manifest;  // inside the manifest, the manifest's own braces included
    std::size_t count = 0;
    std::string key;
  };

  bool fail(const std::string& reason) {
    error_ = reason;
    return false;
  }
  // Ends the parse without an error: the caller learns of it from the `canonical` fact and gets no
  // exception.
  bool not_canonical() {
    facts_.canonical = false;
    stopped_ = true;
    return false;
  }
  bool stop() {
    stopped_ = true;
    return false;
  }

  bool rendering() const { return hash_ || capturing_; }

  // While hashing, text is passed on in blocks of about 64 KiB. During a row capture there is no
  // hash, so the text gathers until the row closes.
  void put(std::string_view text) {
    text_.append(text);
    if (hash_ && text_.size() >= 64 * 1024) flush_hash();
  }
  void flush_hash() {
    hash_->update(text_);
    text_.clear();
  }

  SnapshotFacts* current_item() { return facts_.profiles.empty() ? nullptr : &facts_.profiles.back(); }
  // begin_item has already counted the current item, hence the +1: item 0 is being read while
  // item_count is 1.
  bool in_target() const { return mode_ == Mode::Rows && facts_.item_count == target_ + 1; }

  // The role of the value about to start, from where it stands.
  Role role_of_next() const {
    if (frames_.empty()) return Role::Payload;
    const Frame& parent = frames_.back();
    // A container of the wrong kind gives its children no role. If "profiles" is an object, for
    // instance, nothing in it is taken for an item.
    if (parent.object != expects_object(parent.role) || (!parent.object && !expects_array(parent.role)))
      return Role::None;
    const std::string& key = parent.key;
    switch (parent.role) {
      case Role::Payload:
        if (key == "checksum_sha256") return Role::Checksum;
        return key == "manifest" ? Role::Manifest : Role::None;
      case Role::Manifest:
        if (key == "profiles") return Role::Profiles;
        if (key == "schema_version" || key == "backup_type" || key == "profile_count") return Role::ManifestField;
        return Role::None;
      case Role::Profiles: return Role::Item;
      case Role::Item:
        if (key == "snapshot") return Role::Snapshot;
        return key == "profile_id" || key == "profile_name" ? Role::ItemField : Role::None;
      case Role::Snapshot:
        if (key == "profile") return Role::SnapProfile;
        if (key == "tables") return Role::Tables;
        return key == "related" ? Role::Related : Role::None;
      case Role::Tables: return Role::TableRows;
      case Role::Related:
        return key == "user_permissions" || key == "user_access_scopes" ? Role::RelatedRows : Role::None;
      case Role::TableRows:
      case Role::RelatedRows: return Role::Row;
      case Role::Row: return key == "id" ? Role::RowId : Role::None;
      case Role::SnapProfile:
        if (key == "id") return Role::RowId;
        return key == "name" ? Role::RowName : Role::None;
      default: return Role::None;
    }
  }

  // Separator before a value inside the rendered text.
  void value_start() {
    if (frames_.empty()) return;
    Frame& parent = frames_.back();
    if (!parent.object) {
      if (parent.in_manifest && rendering() && parent.count > 0) put(",");
      ++parent.count;
    }
  }

  // `text` is a callable so that the canonical form is built only when it is going to be written.
  template <class Text>
  bool scalar(const Json& value, Text&& text) {
    const Role role = role_of_next();
    const bool inside = !frames_.empty() && (frames_.back().in_manifest);
    value_start();
    if (inside && rendering()) put(text());
    if (role == Role::None) return true;
    if (role == Role::Item) begin_item(false);
    finish_value(role, &value, !_json_is_empty(value));
    return true;
  }

  bool open(bool object) {
    // Tested before the push, so exactly max_nesting_ containers may be open at once.
    if (frames_.size() >= max_nesting_)
      return fail("nesting deeper than " + std::to_string(max_nesting_) + " levels");
    const Role role = role_of_next();
    const bool parent_in_manifest = !frames_.empty() && frames_.back().in_manifest;
    value_start();
    if (role == Role::Manifest) {
      if (!frames_.empty() && frames_.back().role == Role::Payload) manifest_seen_ = true;
      if (object) facts_.manifest_is_object = true;
    }
    if (role == Role::Item) begin_item(object);
    if (role == Role::Payload) facts_.top_is_object = object;
    // The flag passes down to every container below, including those without a role, so unknown
    // fields are covered by the checksum too.
    const bool in_manifest = parent_in_manifest || role == Role::Manifest;
    if (mode_ == Mode::Rows && object && (role == Role::Row || role == Role::SnapProfile) && in_target() &&
        (role == Role::SnapProfile || table_wanted_)) {
      // Capture starts after value_start, so the comma between two rows stays out of the row's
      // text, and before the opening brace is written, so that brace is in it.
      capturing_ = true;
      // The depth before this row's own frame is pushed; close() sees the row end when the stack
      // is back at this size.
      capture_depth_ = frames_.size();
      text_.clear();
    }
    // Has to run before the push, because it takes the table's name from the parent frame's key.
    if (role == Role::TableRows || role == Role::RelatedRows) begin_table(role);
    if (in_manifest && rendering()) put(object ? "{" : "[");
    frames_.push_back(Frame{object, role, in_manifest, 0, std::string()});
    return true;
  }

  bool close() {
    const Frame frame = std::move(frames_.back());
    // The frame goes first so that finish_value finds the parent on top, with the key that names
    // this value.
    frames_.pop_back();
    // The closing brace is written while capturing_ is still set; otherwise the captured row would
    // be cut short.
    if (frame.in_manifest && rendering()) put(frame.object ? "}" : "]");
    if (capturing_ && frames_.size() == capture_depth_) {
      capturing_ = false;
      const Json row =
          bounded_json::parse(std::string_view(text_), text_.size(), max_nesting_, bounded_json::BigIntegers::AsDigits);
      text_.clear();
      if (frame.role == Role::SnapProfile)
        sink_->profile_row(row);
      else
        sink_->row(row);
    }
    if (frame.role == Role::TableRows || frame.role == Role::RelatedRows) table_wanted_ = false;
    // An empty container is reported as not present, much like a missing value.
    finish_value(frame.role, nullptr, frame.count > 0, frame.object);
    // The wanted item is complete, so the rest of the bundle is neither unpacked nor checked.
    if (frame.role == Role::Item && mode_ == Mode::Rows && in_target()) return stop();
    if (mode_ == Mode::Head && head_done()) return stop();
    return true;
  }

  void begin_item(bool object) {
    ++facts_.item_count;
    // An item that is no object takes up an index but gets no entry, so `index` can be larger than
    // the entry's place in `profiles`.
    if (!object) return;
    facts_.profiles.emplace_back();
    facts_.profiles.back().index = facts_.item_count - 1;
  }

  void begin_table(Role role) {
    const Frame& parent = frames_.back();
    // A related table leaves this flag as it was; the RowId case therefore also checks that the
    // row stands in a plain table.
    if (role == Role::TableRows) users_table_ = parent.key == "users";
    if (mode_ == Mode::Rows && in_target())
      table_wanted_ = sink_->begin_table(QString::fromStdString(parent.key), role == Role::RelatedRows);
  }

  // Whether the listing has what it shows.
  bool head_done() const {
    // Checked when a container closes, so the pass can run somewhat past the budget.
    if (head_buffer_ != nullptr && head_buffer_->produced() > head_budget_) return true;
    // Key order puts "profile_count" before "profiles", so the count is known when items arrive.
    // "schema_version" sorts after both and stays unread if the pass stops among the items.
    // Without a positive count, only the budget or the end of the text ends the pass.
    if (facts_.profile_count <= 0) return false;
    const std::size_t named = static_cast<std::size_t>(
        std::count_if(facts_.profiles.begin(), facts_.profiles.end(),
                      [](const SnapshotFacts& item) { return !item.entry_name.isEmpty() || !item.entry_id.isEmpty(); }));
    // An item's id and name sort before its "snapshot", so with a count of 2 the pass can end at
    // the first container that closes inside the second snapshot.
    return named >= static_cast<std::size_t>(facts_.profile_count);
  }

  // A value has ended: `value` for a scalar, else a container of `object` kind, `present` when it
  // is no missing value.
  void finish_value(Role role, const Json* value, bool present, bool object = false) {
    const auto text = [&] { return value != nullptr && present ? _json_text(*value).trimmed() : QString(); };
    SnapshotFacts* item = current_item();
    switch (role) {
      case Role::Checksum:
        // A list or map in its place can match no digest.
        facts_.checksum = value != nullptr ? text() : (present ? QStringLiteral("-") : QString());
        break;
      case Role::ManifestField: {
        const std::string& key = frames_.back().key;
        if (key == "profile_count") {
          try {
            facts_.profile_count = value != nullptr && present ? _json_int(*value) : 0;
          } catch (const std::exception&) {
            // Not a count: the listing stops at it; a restore does not read it.
            if (mode_ == Mode::Head) throw;
            facts_.profile_count = 0;
          }
        } else if (key == "backup_type") {
          facts_.backup_type = text();
        } else {
          facts_.schema_version = value != nullptr && present ? _json_text(*value) : QString();
        }
        break;
      }
      // An empty value of either kind passes as a list: {} gives true, {"a":1} gives false.
      case Role::Profiles: facts_.profiles_are_list = !present || (value == nullptr && !object); break;
      case Role::ItemField:
        if (item != nullptr) (frames_.back().key == "profile_id" ? item->entry_id : item->entry_name) = text();
        break;
      case Role::Snapshot:
        // An object counts as Object even when empty, while an empty list counts as Missing and a
        // filled one as Other.
        if (item != nullptr)
          item->snapshot = value == nullptr && object   ? SnapshotFacts::Kind::Object
                           : !present                   ? SnapshotFacts::Kind::Missing
                                                        : SnapshotFacts::Kind::Other;
        break;
      case Role::SnapProfile:
      case Role::Tables:
      case Role::Related:
        // Set for a filled list or a non-empty scalar where an object belongs; an empty one is let
        // through.
        if (item != nullptr && present && !(value == nullptr && object)) item->wrong_kind = true;
        break;
      case Role::Row:
        if (item != nullptr && frames_.back().role != Role::None) ++item->rows, ++facts_.rows;
        break;
      case Role::RowId:
        // A head pass gathers no ids, which keeps its memory small.
        if (item == nullptr || mode_ == Mode::Head) break;
        if (frames_.back().role == Role::SnapProfile) {
          item->source_id = text();
        } else if (const QString id = value != nullptr ? text() : QString(); !id.isEmpty()) {
          item->ids.add(id.toStdString());
          // The top frame is the row and the one below it is its table, so this takes ids from the
          // "users" table and not from related rows.
          if (users_table_ && frames_.size() >= 2 && frames_[frames_.size() - 2].role == Role::TableRows)
            item->user_ids.insert(id);
        }
        break;
      case Role::RowName:
        if (item != nullptr) item->source_name = text();
        break;
      default: break;
    }
  }

  Mode mode_;
  std::size_t max_nesting_;
  std::unique_ptr<Sha256Stream> hash_;
  std::vector<Frame> frames_;
  // Canonical text waiting to be hashed, or the row being captured; the two never happen in the
  // same mode.
  std::string text_;
  BundleFacts facts_;
  bool manifest_seen_ = false;
  bool stopped_ = false;
  std::string error_;
  bool users_table_ = false;
  // Rows mode.
  std::size_t target_ = 0;
  SnapshotRowSink* sink_ = nullptr;
  // The sink's answer for the current table; rows of a table it declines are neither rendered nor
  // parsed again.
  bool table_wanted_ = false;
  bool capturing_ = false;
  std::size_t capture_depth_ = 0;
  // Head mode.
  const InflatingBuffer* head_buffer_ = nullptr;
  std::size_t head_budget_ = 0;
};

// One pass of `events` over the bundle's text.
void run_pass(BundleEvents& events, InflatingBuffer& buffer) {
  std::istream stream(&buffer);
  bool complete = false;
  try {
    // The last argument makes the parse strict: anything but white space after the top value is an
    // error. It also makes a full pass read to the end of the text.
    complete = Json::sax_parse(stream, &events, nlohmann::detail::input_format_t::json, true);
  } catch (const bounded_json::InvalidInput& error) {
    throw stream_decode_failed(error.what());
  }
  if (!complete && !events.stopped()) throw stream_decode_failed(events.error());
}

}  // namespace

// Limits the unpacked size in proportion to the file. Dividing in the test keeps the product below
// from overflowing. With made-up values of maximum 1000, ratio 10 and allowance 50, 20 bytes may
// grow to 250; 99 bytes would get 1040 and are held to 1000.
std::size_t content_cap(std::size_t compressed_size, const BackupLimits& limits) {
  const std::size_t ratio_cap = compressed_size > (limits.max_payload_bytes / kContentRatio)
                                    ? limits.max_payload_bytes
                                    : compressed_size * kContentRatio + kContentAllowance;
  return std::min(limits.max_payload_bytes, ratio_cap);
}

namespace {

using UuidBytes = std::array<unsigned char, 16>;

// The 16 bytes of a lower-case UUID text; false for any other text.
bool parse_uuid(std::string_view text, UuidBytes& out) {
  if (text.size() != 36) return false;
  out = {};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    // Upper-case digits are refused because the bytes cannot keep the case: such an id would come
    // back changed and could merge with its lower-case twin. It is kept as plain text instead.
    if (value < 0) return false;
    // Even nibbles fill the high half of a byte, odd ones the low half: "4f" gives 0x40, then
    // 0x4f.
    out[nibble / 2] = static_cast<unsigned char>(out[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
    ++nibble;
  }
  return true;
}

std::string uuid_text(const UuidBytes& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping that parse_uuid accepts.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0f];
  }
  return out;
}

UuidBytes random_uuid() {
  UuidBytes bytes{};
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  std::memcpy(bytes.data(), words.data(), bytes.size());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return bytes;
}

// Compares the old id alone, so a lookup needs no new id to search with.
bool key_less(const std::pair<UuidBytes, UuidBytes>& entry, const UuidBytes& key) { return entry.first < key; }

}  // namespace

// UUIDs are kept as 16 bytes and may be added repeatedly, as seal() drops the duplicates; other
// texts go to a map that ignores a repeat. Add all ids before sealing.
void CompactIdMap::add(std::string_view trimmed_id) {
  Key key;
  if (parse_uuid(trimmed_id, key))
    uuids_.emplace_back(key, Key{});
  else
    others_.emplace(std::string(trimmed_id), std::string());
}

// Must run after the last add and before the first find, which needs the sorted list. Calling it
// again would draw different new ids.
void CompactIdMap::seal(std::string_view first, const std::string& first_value) {
  std::sort(uuids_.begin(), uuids_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  uuids_.erase(std::unique(uuids_.begin(), uuids_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               uuids_.end());
  uuids_.shrink_to_fit();
  // The new ids keep the order of the old ones. A table's rows stand in the bundle in the order
  // of their keys, so each table's rows then reach its primary key in ascending order: the
  // server appends to its index instead of splitting pages all over it.
  std::vector<UuidBytes> drawn(uuids_.size());
  for (UuidBytes& id : drawn) id = random_uuid();
  std::sort(drawn.begin(), drawn.end());
  // Pairs by rank: old ids 3, 1, 2 with draws 9, 4, 7 become 1 to 4, 2 to 7 and 3 to 9.
  for (std::size_t i = 0; i < uuids_.size(); ++i) uuids_[i].second = drawn[i];
  // Ids that are no UUIDs also get a UUID, but without any order.
  for (auto& entry : others_) entry.second = uuid_text(random_uuid());
  first_ = std::string(first);
  first_value_ = first_value;
}

std::optional<std::string> CompactIdMap::find(std::string_view trimmed_id) const {
  // This pair wins over an id drawn for the same text. An empty `first` turns it off.
  if (!first_.empty() && trimmed_id == first_) return first_value_;
  Key key;
  if (parse_uuid(trimmed_id, key)) {
    const auto it = std::lower_bound(uuids_.begin(), uuids_.end(), key, key_less);
    if (it != uuids_.end() && it->first == key) return uuid_text(it->second);
    return std::nullopt;
  }
  if (others_.empty()) return std::nullopt;
  const auto it = others_.find(std::string(trimmed_id));
  if (it == others_.end()) return std::nullopt;
  return it->second;
}

QByteArray read_bundle_bytes(const QString& file_path) {
  const QFileInfo info(file_path);
  if (file_path.isEmpty() || !info.isFile()) throw BackupError(QStringLiteral("Backup file not found."));
  const BackupLimits limits = backup_limits();
  // Deflate never grows a text by more than a few bytes per block, so a bigger file cannot hold a
  // readable bundle; it is refused before it is read into memory.
  const std::size_t max_file_bytes = limits.max_payload_bytes + limits.max_payload_bytes / 1024 + 1024;
  if (static_cast<std::size_t>(info.size()) > max_file_bytes)
    throw stream_decode_failed("compressed file larger than " + std::to_string(max_file_bytes) + " bytes");
  // The cap is passed on to the read as well, since the file may have grown after its size was
  // taken.
  const auto bytes = bounded_json::read_file(file_path, max_file_bytes);
  if (!bytes) throw BackupError(QStringLiteral("Backup file not found."));
  return *bytes;
}

// Damaged text throws, but keys out of order return normally with `canonical` false. The stored
// and the computed checksum are both returned and are not compared here.
BundleFacts scan_bundle(const QByteArray& compressed) {
  const BackupLimits limits = backup_limits();
  InflatingBuffer buffer(compressed, content_cap(static_cast<std::size_t>(compressed.size()), limits), 256 * 1024);
  BundleEvents events(Mode::Verify, limits.max_nesting);
  run_pass(events, buffer);
  BundleFacts facts = events.take_facts();
  facts.text_bytes = buffer.produced();
  return facts;
}

BundleFacts scan_bundle_head(const QByteArray& compressed, std::size_t budget) {
  const BackupLimits limits = backup_limits();
  // Declared outside the try block so that the facts gathered before an exception survive it.
  BundleEvents events(Mode::Head, limits.max_nesting);
  try {
    // Smaller pieces than in the full passes, so less is unpacked beyond the point where the
    // listing has enough.
    InflatingBuffer buffer(compressed, content_cap(static_cast<std::size_t>(compressed.size()), limits), 16 * 1024);
    events.head_budget(&buffer, budget);
    run_pass(events, buffer);
  } catch (const std::exception&) {
    // A head cut short (or a damaged file) still tells what was read before it.
  }
  return events.take_facts();
}

// Rows reach the sink as they are read, so a failure later in the item throws after earlier rows
// were delivered. An index past the last item gives no error: the whole bundle is read and the
// sink receives nothing.
void stream_snapshot_rows(const QByteArray& compressed, std::size_t index, SnapshotRowSink& sink) {
  const BackupLimits limits = backup_limits();
  InflatingBuffer buffer(compressed, content_cap(static_cast<std::size_t>(compressed.size()), limits), 256 * 1024);
  BundleEvents events(Mode::Rows, limits.max_nesting);
  events.want_rows(index, &sink);
  run_pass(events, buffer);
}

}  // namespace core::backup_service
