// The window's fixed wording in Russian, English and Spanish: one built-in
// table of 128 texts per language, looked up by key, and the choice of the
// language from the environment at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::ui {

enum class Language : std::uint8_t { Russian = 0, English = 1, Spanish = 2 };

inline constexpr std::uint8_t kTextKeyCount = 128;

// The text of a key (0..127) in a language; constant data, never allocates.
std::string_view tr(Language language, std::uint8_t key);
// The same with the language as its stored byte (0 Russian, 1 English, 2 Spanish).
std::string_view tr(std::uint8_t language, std::uint8_t key);

// The language a locale value such as "ru_RU.UTF-8" names, or none.
std::optional<Language> language_from_locale(std::string_view value);

// The environment's variables as the language choice reads them: the value, or
// none when unset.
using EnvLookup = std::optional<std::string> (*)(const char* name);

// VORN_LOCALE when it names a language, else the first of LC_ALL,
// LC_MESSAGES and LANG that is set to valid UTF-8 (English when it names
// none), else English.
Language ui_language();
Language ui_language(EnvLookup env);

}  // namespace vorn::ui
