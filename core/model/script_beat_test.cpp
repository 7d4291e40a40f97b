/*
 * Checks how a beat is read from JSON, as an object or as an array, and that writing and reading
 * it gives the same beat. The reading cases sit in one table, where read_result turns both a beat
 * and an error into text.
 */
#include "core/model/script_beat.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

// The error columns in the table depend on its 36 characters: a bracket, a quote, the id, a quote
// and a bracket make column 40.
constexpr const char* ID = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";

std::string read_result(std::string_view text) {
  auto r = parse_json<ScriptBeat>(text);
  if (!r) return r.error();
  return fmt::format("{}|{}|{}|{}", json_enum_name(r->type), r->speaker.value_or("<none>"), r->content, r->is_placed);
}

TEST(ScriptBeat, ReadsObjectAndArrayForms) {
  struct Case {
    std::string text;
    const char* result;
  } cases[] = {
      {fmt::format(R"({{"id": "{}", "type": "scene", "content": "INT. HANGAR"}})", ID), "scene|<none>|INT. HANGAR|false"},
      {fmt::format(R"({{"id": "{}", "type": "dialogue", "speaker": null, "content": "Hi", "isPlaced": true}})", ID),
       "dialogue|<none>|Hi|true"},
      {fmt::format(R"(["{}", "dialogue", null, "Hello"])", ID), "dialogue|<none>|Hello|false"},
      {fmt::format(R"(["{}", "dialogue", "Mara", "Hello", true])", ID), "dialogue|Mara|Hello|true"},
      {fmt::format(R"(["{}", {{"caption": null}}, null, "Later"])", ID), "caption|<none>|Later|false"},
      {fmt::format(R"(["{}", "dialogue"])", ID),
       "invalid length 3, expected struct ScriptBeat with 5 elements at line 1 column 52"},
      {fmt::format(R"(["{}", "dialogue", "Mara"])", ID),
       "invalid length 3, expected struct ScriptBeat with 5 elements at line 1 column 60"},
      {fmt::format(R"(["{}"])", ID), "invalid length 1, expected struct ScriptBeat with 5 elements at line 1 column 40"},
      {"[]", "invalid length 0, expected struct ScriptBeat with 5 elements at line 1 column 2"},
      {fmt::format(R"({{"id": "{}", "type": "panel"}})", ID), "missing field `content` at line 1 column 63"},
      {fmt::format(R"({{"content": "x"}})"), "missing field `id` at line 1 column 16"},
      {fmt::format(R"(["{}", "Scene", null, ""])", ID),
       "unknown variant `Scene`, expected one of `scene`, `panel`, `dialogue`, `caption`, `soundEffect` at line 1 "
       "column 48"},
  };
  for (auto& c : cases) EXPECT_EQ(read_result(c.text), c.result) << c.text;
}

TEST(ScriptBeat, CreateAndRoundTrip) {
  ScriptBeat a = ScriptBeat::create(BeatType::Dialogue, "Mara", "Line one\nline two");
  ScriptBeat b = ScriptBeat::create(BeatType::Dialogue, "Mara", "Line one\nline two");
  EXPECT_NE(a.id, b.id);
  EXPECT_FALSE(a.is_placed);
  // With the ids made equal the beats compare equal, so the id was the only difference.
  b.id = a.id;
  EXPECT_EQ(a, b);
  a.is_placed = true;
  // Written with the flag set and a line break in the content, so neither can pass by being a
  // default.
  EXPECT_EQ(*parse_json<ScriptBeat>(*to_json(a)), a);

  ScriptBeat silent = ScriptBeat::create(BeatType::SoundEffect, std::nullopt, "KRAK");
  auto text = *to_json(silent);
  // An absent speaker is left out of the text altogether, not written as null.
  EXPECT_EQ(text.find("speaker"), std::string::npos);
  EXPECT_EQ(*parse_json<ScriptBeat>(text), silent);
}

}  // namespace
}  // namespace vx
