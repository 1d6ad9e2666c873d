// A fast writer of the JSON form, for the records written after every turn (the match state and
// its save slot). It writes straight into one string, with no document tree in between, and gives
// exactly the text platform::json::ToText gives for the same record (keys in declared order,
// nested records in full, the same number and string forms). Reading stays with
// platform::json::FromText.
//
// A string that is not valid UTF-8 (a name from a damaged file or a peer) is written with U+FFFD
// in place of each broken sequence, as the JSON form does, rather than failing the write.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/json_form.h"

namespace nf::jsontext {

// `text` as a quoted JSON string.
void AppendString(std::string& out, std::string_view text);
// A floating-point number in the form of the JSON library (shortest round trip, "0.0" for zero,
// null for a value that is not finite).
void AppendFloat(std::string& out, double value);

template <class T>
void Append(std::string& out, const T& value);

template <platform::json::Record T>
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
  namespace pj = platform::json;
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    Append(out, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendFloat(out, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendString(out, value);
  } else if constexpr (pj::IsRef<T>::value) {
    using Inner = typename T::element_type;
    if (value)
      Append(out, *value);
    else
      Append(out, Inner{});  // a nested record is written in full, even one that was never made
  } else if constexpr (pj::IsOptional<T>::value) {
    if (value)
      Append(out, *value);
    else
      out += "null";
  } else if constexpr (pj::IsVector<T>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& e : value) {
      if (!first) out.push_back(',');
      first = false;
      Append(out, e);
    }
    out.push_back(']');
  } else {
    static_assert(pj::Record<T>, "a field type the JSON form does not know");
    AppendRecord(out, value);
  }
}

template <class T>
std::string ToText(const T& record) {
  std::string out;
  out.reserve(1024);
  Append(out, record);
  return out;
}

}  // namespace nf::jsontext
