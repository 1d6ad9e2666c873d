// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON form of plain records.
//
// A record declares its fields once, in order, with NF_FIELDS at the end of its body:
//
//   struct Cell {
//     int index = -1;
//     int result = -1;
//     NF_FIELDS(Cell, index, result);
//   };
//
// From that list come the writer (keys in declared order, nested records in full), the reader
// (a missing key keeps the creation value, unknown keys are ignored, integers are taken where a
// float is declared) and deep equality. A value of the wrong type fails the whole read of data
// from the network (FromText); in stored data (FromStored) it costs only its own field, which
// keeps its creation value while the log names it. Shared sub-records are held as Ref<T>;
// equality and copies look through the reference. No exception leaves this layer.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

template <class T>
using Ref = std::shared_ptr<T>;

template <class T, class... Args>
Ref<T> New(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

namespace json {

using Json = nlohmann::ordered_json;

// Splits the stringified field list of NF_FIELDS ("a, b, c") into names, once per record type.
std::vector<std::string> SplitFieldNames(std::string_view list);

// True when the text nests arrays and objects no deeper than `limit`. Counts outside strings only.
bool DepthWithin(std::string_view text, int limit);

template <class T>
concept Record = requires(T& t, const T& c) {
  t.nf_tie();
  c.nf_tie();
  T::nf_field_names();
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// ---- writing ----

// The double whose shortest text is the shortest text of `value` as a float (-0.7f gives -0.7, not
// -0.699999988079071), so a float is written as short as it reads back; not finite stays as is.
double FloatAsWritten(float value);

template <class T>
Json Write(const T& value);

template <Record T>
Json WriteRecord(const T& record) {
  Json out = Json::object();
  const auto& names = T::nf_field_names();
  // The names are unique by declaration, so each field is appended without the key search that
  // the object's own insertion makes.
  auto& fields = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
  fields.reserve(names.size());
  std::size_t i = 0;
  std::apply([&](const auto&... field) { (fields.emplace_back(names[i++], Write(field)), ...); },
             record.nf_tie());
  return out;
}

template <class T>
Json Write(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    return Json(FloatAsWritten(value));
  } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (IsRef<T>::value) {
    using Inner = typename T::element_type;
    // A nested record is written in full, even one that was never made.
    return value ? Write(*value) : Write(Inner{});
  } else if constexpr (IsOptional<T>::value) {
    return value ? Write(*value) : Json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    Json out = Json::array();
    for (const auto& e : value) out.push_back(Write(e));
    return out;
  } else {
    static_assert(Record<T>, "a field type the JSON form does not know");
    return WriteRecord(value);
  }
}

// ---- reading ----

// A read of stored data: where in the record it is (the field names from the top down), so that
// a value of the wrong type can be passed over and named in the log.
class StoredRead {
 public:
  explicit StoredRead(std::string_view what) : what_(what) {}
  void Enter(const std::string& name) { path_.push_back(&name); }
  void Leave() { path_.pop_back(); }
  // The field at the current place keeps its creation value; the log says which.
  void KeptCreationValue();

 private:
  std::string_view what_;
  std::vector<const std::string*> path_;
};

// Reads `in` into `value`. Without `stored` (data from the network) any value of the wrong type
// fails the read; with it only a value that is no record at all does.
template <class T>
bool Read(const Json& in, T& value, StoredRead* stored = nullptr);

template <Record T>
bool ReadRecord(const Json& in, T& record, StoredRead* stored = nullptr) {
  if (!in.is_object()) return false;
  const auto& names = T::nf_field_names();
  std::size_t i = 0;
  bool ok = true;
  std::apply(
      [&](auto&... field) {
        (
            [&](auto& f) {
              const auto& name = names[i++];
              if (!ok) return;
              auto it = in.find(name);
              if (it == in.end()) return;
              if (!stored) {
                ok = Read(*it, f);
                return;
              }
              // A failed read leaves the field as it was, which is its creation value: values
              // are assigned, and nested records made afresh, only once they read whole.
              stored->Enter(name);
              if (!Read(*it, f, stored)) stored->KeptCreationValue();
              stored->Leave();
            }(field),
            ...);
      },
      record.nf_tie());
  return ok;
}

template <class T>
bool Read(const Json& in, T& value, StoredRead* stored) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!in.is_boolean()) return false;
    value = in.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    if (!in.is_number_integer()) return false;
    value = static_cast<T>(in.get<std::int64_t>());
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (!in.is_number_integer()) return false;
    const auto v = in.is_number_unsigned() ? static_cast<long double>(in.get<std::uint64_t>())
                                           : static_cast<long double>(in.get<std::int64_t>());
    if (v < static_cast<long double>(std::numeric_limits<T>::min()) ||
        v > static_cast<long double>(std::numeric_limits<T>::max()))
      return false;
    value = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    // A number that was not finite is written as null; it reads back as the creation value
    // instead of losing the whole record.
    if (in.is_null()) return true;
    if (!in.is_number()) return false;
    value = in.get<T>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!in.is_string()) return false;
    value = in.get<std::string>();
    return true;
  } else if constexpr (IsRef<T>::value) {
    using Inner = typename T::element_type;
    // Reading makes a fresh record: a record shared with another owner is never changed in place.
    auto fresh = std::make_shared<Inner>();
    if (!Read(in, *fresh, stored)) return false;
    value = std::move(fresh);
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (in.is_null()) {
      value.reset();
      return true;
    }
    typename T::value_type inner{};
    if (!Read(in, inner, stored)) return false;
    value = std::move(inner);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!in.is_array()) return false;
    T out;
    out.reserve(in.size());
    for (const auto& e : in) {
      typename T::value_type item{};
      if constexpr (IsRef<typename T::value_type>::value)
        item = std::make_shared<typename T::value_type::element_type>();
      if (!Read(e, item, stored)) return false;
      out.push_back(std::move(item));
    }
    value = std::move(out);
    return true;
  } else {
    static_assert(Record<T>, "a field type the JSON form does not know");
    return ReadRecord(in, value, stored);
  }
}

// ---- equality and copies, looking through shared references ----

template <class T>
bool Equal(const T& a, const T& b) {
  if constexpr (IsRef<T>::value) {
    if (!a || !b) return !a && !b;
    return Equal(*a, *b);
  } else if constexpr (IsVector<T>::value) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Equal(a[i], b[i])) return false;
    return true;
  } else if constexpr (Record<T>) {
    return std::apply(
        [&](const auto&... fa) {
          return std::apply([&](const auto&... fb) { return (Equal(fa, fb) && ...); }, b.nf_tie());
        },
        a.nf_tie());
  } else {
    return a == b;
  }
}

// A copy that shares nothing with the original: every Ref inside is copied too.
template <class T>
T DeepCopy(const T& value) {
  if constexpr (IsRef<T>::value) {
    if (!value) return nullptr;
    return std::make_shared<typename T::element_type>(DeepCopy(*value));
  } else if constexpr (IsVector<T>::value) {
    T out;
    out.reserve(value.size());
    for (const auto& e : value) out.push_back(DeepCopy(e));
    return out;
  } else if constexpr (Record<T>) {
    T out = value;
    std::apply(
        [&](auto&... fo) {
          std::apply([&](const auto&... fv) { ((fo = DeepCopy(fv)), ...); }, value.nf_tie());
        },
        out.nf_tie());
    return out;
  } else {
    return value;
  }
}

// ---- text ----

inline constexpr int kMaxDepth = 64;

// ---- the direct writer ----

// `text` as a quoted JSON string.
void AppendString(std::string& out, std::string_view text);
// A floating-point number in the form of the JSON library (shortest round trip, "0.0" for zero,
// null for a value that is not finite).
void AppendFloat(std::string& out, double value);

template <class T>
void Append(std::string& out, const T& value);

template <Record T>
void AppendRecord(std::string& out, const T& record) {
  const auto& names = T::nf_field_names();
  std::size_t i = 0;
  out.push_back('{');
  std::apply(
      [&](const auto&... field) {
        (
            [&](const auto& f) {
              if (i > 0) out.push_back(',');
              AppendString(out, names[i++]);
              out.push_back(':');
              Append(out, f);
            }(field),
            ...);
      },
      record.nf_tie());
  out.push_back('}');
}

template <class T>
void Append(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    Append(out, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
  } else if constexpr (std::is_same_v<T, float>) {
    AppendFloat(out, FloatAsWritten(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendFloat(out, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendString(out, value);
  } else if constexpr (IsRef<T>::value) {
    using Inner = typename T::element_type;
    if (value)
      Append(out, *value);
    else
      Append(out, Inner{});  // a nested record is written in full, even one that was never made
  } else if constexpr (IsOptional<T>::value) {
    if (value)
      Append(out, *value);
    else
      out += "null";
  } else if constexpr (IsVector<T>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& e : value) {
      if (!first) out.push_back(',');
      first = false;
      Append(out, e);
    }
    out.push_back(']');
  } else {
    static_assert(Record<T>, "a field type the JSON form does not know");
    AppendRecord(out, value);
  }
}

// The text of a record, written straight into one string with no document tree in between; it
// is the same text Write(record).dump() gives. A string that is not valid UTF-8 (a name from a
// damaged file or a peer) is written with U+FFFD in place of each broken sequence.
template <class T>
std::string ToText(const T& record) {
  std::string out;
  out.reserve(1024);
  Append(out, record);
  return out;
}

// ---- the document-tree reader ----

// Reads the text into a document tree first and the record from the tree. It decides every case
// the direct reader below leaves to it, so that both always agree.
template <class T>
std::optional<T> ReadTree(std::string_view text, StoredRead* stored) {
  if (text.empty() || !DepthWithin(text, kMaxDepth)) return std::nullopt;
  Json in = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (in.is_discarded()) return std::nullopt;
  T out{};
  if constexpr (IsRef<T>::value) out = std::make_shared<typename T::element_type>();
  if (!Read(in, out, stored)) return std::nullopt;
  return out;
}

// ---- the direct reader ----
//
// Reads the text straight into the record, with no document tree in between. It takes exactly
// the JSON the tree reader takes (whitespace, numbers, escapes, UTF-8, nesting depth, nothing
// after the value) and refuses the rest itself. What only the tree reader's rules can settle, a
// value of the wrong type (which a later duplicate of its key could still replace, and which
// stored data logs and passes over) or a key given twice, it hands back: the tree reader then
// reads the whole text again. Data we wrote ourselves never needs that.

enum class DirectRead {
  kRead,     // the record is read
  kRefused,  // the text is no JSON the tree reader would take either
  kAskTree,  // the tree reader decides
};

namespace direct {

struct Cursor {
  const char* at = nullptr;
  const char* end = nullptr;
  int depth = 0;
  std::string key;  // a key with escapes, decoded

  void SkipSpace() {
    while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
  }
  char Peek() const { return at < end ? *at : '\0'; }
};

// A number as the tree reader holds it: a token without fraction or exponent is an integer
// (unsigned when not negative) while it fits 64 bits, anything else a double.
struct Number {
  enum Kind { kSigned, kUnsigned, kFloat } kind = kSigned;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
};

// Each takes one token at the cursor (which stands on its first character) and moves past it;
// false when the text breaks the grammar there.
bool ScanNumber(Cursor& c, Number& out);
// Into `out`, or only checked when `out` is null.
bool ScanString(Cursor& c, std::string* out);
bool ScanLiteral(Cursor& c, std::string_view word);
// A whole value of any kind, checked and passed over.
bool SkipValue(Cursor& c);
// The key at the cursor, without its quotes; escaped keys are decoded into c.key.
bool ScanKey(Cursor& c, std::string_view& key);

template <class T>
DirectRead Value(Cursor& c, T& value);

template <Record T>
DirectRead Fields(Cursor& c, T& record) {
  if (c.Peek() != '{') return DirectRead::kAskTree;
  if (++c.depth > kMaxDepth) return DirectRead::kRefused;
  ++c.at;
  c.SkipSpace();
  if (c.Peek() == '}') {
    ++c.at;
    --c.depth;
    return DirectRead::kRead;
  }
  const auto& names = T::nf_field_names();
  std::uint64_t seen = 0;
  std::size_t next = 0;  // fields usually come in their declared order
  for (;;) {
    std::string_view key;
    if (!ScanKey(c, key)) return DirectRead::kRefused;
    c.SkipSpace();
    if (c.Peek() != ':') return DirectRead::kRefused;
    ++c.at;
    c.SkipSpace();
    std::size_t index = names.size();
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::size_t i = (next + k) % names.size();
      if (names[i] == key) {
        index = i;
        break;
      }
    }
    if (index == names.size()) {
      if (!SkipValue(c)) return DirectRead::kRefused;
    } else {
      const std::uint64_t bit = std::uint64_t{1} << (index % 64);
      if (index >= 64 || (seen & bit)) return DirectRead::kAskTree;  // the last of two decides
      seen |= bit;
      next = index + 1;
      DirectRead outcome = DirectRead::kRead;
      std::size_t k = 0;
      std::apply(
          [&](auto&... field) { ((k++ == index ? (outcome = Value(c, field), 0) : 0), ...); },
          record.nf_tie());
      if (outcome != DirectRead::kRead) return outcome;
    }
    c.SkipSpace();
    if (c.Peek() == ',') {
      ++c.at;
      c.SkipSpace();
      continue;
    }
    if (c.Peek() != '}') return DirectRead::kRefused;
    ++c.at;
    --c.depth;
    return DirectRead::kRead;
  }
}

template <class T>
DirectRead Integer(Cursor& c, T& value) {
  const char first = c.Peek();
  if (first != '-' && (first < '0' || first > '9')) return DirectRead::kAskTree;
  Number n;
  if (!ScanNumber(c, n)) return DirectRead::kRefused;
  if constexpr (std::is_enum_v<T>) {
    if (n.kind == Number::kFloat) return DirectRead::kAskTree;
    value = static_cast<T>(n.kind == Number::kSigned ? n.i : static_cast<std::int64_t>(n.u));
  } else {
    if (n.kind == Number::kFloat) return DirectRead::kAskTree;
    if (n.kind == Number::kSigned) {
      if constexpr (std::is_unsigned_v<T>) {
        if (n.i < 0) return DirectRead::kAskTree;
        if (static_cast<std::uint64_t>(n.i) > std::numeric_limits<T>::max())
          return DirectRead::kAskTree;
      } else {
        if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            n.i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          return DirectRead::kAskTree;
      }
      value = static_cast<T>(n.i);
    } else {
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return DirectRead::kAskTree;
      value = static_cast<T>(n.u);
    }
  }
  return DirectRead::kRead;
}

template <class T>
DirectRead Value(Cursor& c, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    if (c.Peek() == 't') {
      if (!ScanLiteral(c, "true")) return DirectRead::kRefused;
      value = true;
      return DirectRead::kRead;
    }
    if (c.Peek() == 'f') {
      if (!ScanLiteral(c, "false")) return DirectRead::kRefused;
      value = false;
      return DirectRead::kRead;
    }
    return DirectRead::kAskTree;
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    return Integer(c, value);
  } else if constexpr (std::is_floating_point_v<T>) {
    const char first = c.Peek();
    if (first == 'n') return ScanLiteral(c, "null") ? DirectRead::kRead : DirectRead::kRefused;
    if (first != '-' && (first < '0' || first > '9')) return DirectRead::kAskTree;
    Number n;
    if (!ScanNumber(c, n)) return DirectRead::kRefused;
    value = n.kind == Number::kSigned     ? static_cast<T>(n.i)
            : n.kind == Number::kUnsigned ? static_cast<T>(n.u)
                                          : static_cast<T>(n.d);
    return DirectRead::kRead;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (c.Peek() != '"') return DirectRead::kAskTree;
    value.clear();
    return ScanString(c, &value) ? DirectRead::kRead : DirectRead::kRefused;
  } else if constexpr (IsRef<T>::value) {
    // A fresh record, as the tree reader makes: a record shared with another owner is never
    // changed in place.
    auto fresh = std::make_shared<typename T::element_type>();
    const DirectRead outcome = Value(c, *fresh);
    if (outcome == DirectRead::kRead) value = std::move(fresh);
    return outcome;
  } else if constexpr (IsOptional<T>::value) {
    if (c.Peek() == 'n') {
      if (!ScanLiteral(c, "null")) return DirectRead::kRefused;
      value.reset();
      return DirectRead::kRead;
    }
    typename T::value_type inner{};
    const DirectRead outcome = Value(c, inner);
    if (outcome == DirectRead::kRead) value = std::move(inner);
    return outcome;
  } else if constexpr (IsVector<T>::value) {
    if (c.Peek() != '[') return DirectRead::kAskTree;
    if (++c.depth > kMaxDepth) return DirectRead::kRefused;
    ++c.at;
    c.SkipSpace();
    T out;
    if (c.Peek() != ']') {
      for (;;) {
        typename T::value_type item{};
        if constexpr (IsRef<typename T::value_type>::value)
          item = std::make_shared<typename T::value_type::element_type>();
        const DirectRead outcome = Value(c, item);
        if (outcome != DirectRead::kRead) return outcome;
        out.push_back(std::move(item));
        c.SkipSpace();
        if (c.Peek() == ',') {
          ++c.at;
          c.SkipSpace();
          continue;
        }
        if (c.Peek() != ']') return DirectRead::kRefused;
        break;
      }
    }
    ++c.at;
    --c.depth;
    value = std::move(out);
    return DirectRead::kRead;
  } else {
    static_assert(Record<T>, "a field type the JSON form does not know");
    return Fields(c, value);
  }
}

}  // namespace direct

// Reads `text` into `out` (made afresh by the caller) without a document tree.
template <class T>
DirectRead ReadDirectly(std::string_view text, T& out) {
  direct::Cursor c;
  c.at = text.data();
  c.end = text.data() + text.size();
  // A byte-order mark the tree reader would pass over, or refuse when it is broken.
  if (c.Peek() == '\xEF') return DirectRead::kAskTree;
  c.SkipSpace();
  if (c.at == c.end) return DirectRead::kRefused;
  const DirectRead outcome = direct::Value(c, out);
  if (outcome != DirectRead::kRead) return outcome;
  c.SkipSpace();
  // The tree reader takes a zero byte after the value as the end of the text.
  return c.at == c.end || *c.at == '\0' ? DirectRead::kRead : DirectRead::kRefused;
}

template <class T>
std::optional<T> ReadText(std::string_view text, StoredRead* stored) {
  if (text.empty()) return std::nullopt;
  T out{};
  if constexpr (IsRef<T>::value) out = std::make_shared<typename T::element_type>();
  switch (ReadDirectly(text, out)) {
    case DirectRead::kRead:
      return out;
    case DirectRead::kRefused:
      return std::nullopt;
    case DirectRead::kAskTree:
      break;
  }
  return ReadTree<T>(text, stored);
}

// A record from the network. Empty text, text that is not JSON, text nested deeper than
// kMaxDepth, or a value of the wrong type anywhere all yield no record.
template <class T>
std::optional<T> FromText(std::string_view text) {
  return ReadText<T>(text, nullptr);
}

// A record from storage, named `what` in the log (its key). Nothing stored arrives as no text at
// all and yields no record, as do the texts FromText refuses whole; but a value of the wrong type
// inside the record costs only its own field (see StoredRead).
template <class T>
std::optional<T> FromStoredText(std::string_view text, std::string_view what) {
  StoredRead stored(what);
  return ReadText<T>(text, &stored);
}
template <class T>
std::optional<T> FromStored(const std::optional<std::string>& text,
                            std::string_view what = "stored record") {
  if (!text) return std::nullopt;
  return FromStoredText<T>(std::string_view(*text), what);
}

}  // namespace json
}  // namespace platform

// Declares a record's fields once, in order. Put it last in the struct body.
#define NF_FIELDS(Type, ...)                                                                       \
  auto nf_tie() {                                                                                  \
    return std::tie(__VA_ARGS__);                                                                  \
  }                                                                                                \
  auto nf_tie() const {                                                                            \
    return std::tie(__VA_ARGS__);                                                                  \
  }                                                                                                \
  static const std::vector<std::string>& nf_field_names() {                                        \
    static const std::vector<std::string> names = ::platform::json::SplitFieldNames(#__VA_ARGS__); \
    return names;                                                                                  \
  }                                                                                                \
  friend bool operator==(const Type& a, const Type& b) {                                           \
    return ::platform::json::Equal(a, b);                                                          \
  }
