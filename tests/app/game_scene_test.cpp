// The assembled game scene: a saved game that can only be read shows that progress is not saved.
#include "app/game_scene.h"

#include "platform/engine.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/graphic.h"

#include <gtest/gtest.h>

namespace lt {
namespace {

// A store standing in for a save loaded read-only.
class ReadOnlyStore final : public KeyValueStore {
 public:
  // Reads and writes go through to `values`, so a change made during play can be read back from
  // this store until it is destroyed.
  [[nodiscard]] std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue) const override {
    return values.GetInt64(key, defaultValue);
  }
  [[nodiscard]] bool HasKey(std::string_view key) const override { return values.HasKey(key); }
  void SetInt64(std::string_view key, std::int64_t value) override { values.SetInt64(key, value); }
  void DeleteKey(std::string_view key) override { values.DeleteKey(key); }
  void DeleteAll() override { values.DeleteAll(); }
  void Flush() override {}
  [[nodiscard]] std::map<std::string, std::int64_t> Snapshot() const override { return values.Snapshot(); }
  // This answer marks the store as one whose changes are lost; the writes above still succeed in
  // memory.
  [[nodiscard]] bool LosesChanges() const override { return true; }
  MemoryKeyValueStore values;
};

TEST(GameScene, AReadOnlySaveShowsThatProgressIsNotSaved) {
  const ReadResult<GameAssets> assets = LoadGameAssets(LANETOWN_SOURCE_DIR "/assets");
  ASSERT_TRUE(assets.ok()) << assets.error;
  // The writable pass comes first and proves that the notice is absent with the engine's own
  // store, so a notice that was always shown would fail.
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    Engine engine;
    if (readOnly) {
      auto store = std::make_shared<ReadOnlyStore>();
      store->values.SetInt("Gold", 1234);
      store->values.SetInt("TutorialProgression", 100);
      // Set before the scene is built, so that building it already sees the read-only store and
      // its saved values.
      engine.SetStore(store);
    }
    BuildGameScene(engine, *assets.value, {});
    ManualClock clock;
    engine.RunFrames(clock, 2);
    GameObject* notice = engine.scene().Find("Unsaved Notice");
    EXPECT_EQ(notice != nullptr, readOnly);
    // A missing notice has already failed the expectation above; this guard keeps the test from
    // going through a null pointer.
    if (notice) {
      const Text* text = notice->GetComponentInChildren<Text>();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text, "Progress cannot be saved");
      EXPECT_EQ(engine.store().GetInt("Gold"), 1234) << "the saved game is played";
    }
  }
}

}  // namespace
}  // namespace lt
