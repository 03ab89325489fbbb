// The sound and vibration switches (saved at once, read at start) and the garage rows' rules.
#include "ui/options.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/feedback.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/time.h"
#include "platform/ui/selectable.h"
#include "tests/support/economy_scene.h"
#include "ui/garage_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace lt {
namespace {

// An engine on a store that outlives it, with the options and their four switch objects.
class OptionsScene : public ::testing::Test {
 protected:
  // Each test begins with a built scene in which no frame has run, so the switches have not been
  // read from the store yet.
  OptionsScene() { Open(); }

  // A new scene on the same store, as after a reload or a relaunch.
  void Open() {
    // Destroying the engine takes its scene and services with it, so `options`, `audio` and
    // `haptics` dangle until they are assigned again below. A test must not keep copies of them
    // across a call.
    engine.reset();
    engine.emplace();
    // The store goes in before the first frame, because that is when the options read their
    // switches.
    engine->SetStore(store);
    Scene& scene = engine->scene();
    options = scene.CreateObject("Options")->AddComponent<Options>();
    for (int i = 0; i < 2; ++i) {
      options->sounds[static_cast<size_t>(i)] = Ref<GameObject>(scene.CreateObject("Sound"));
      options->vibrations[static_cast<size_t>(i)] = Ref<GameObject>(scene.CreateObject("Vibration"));
    }
    // The raw pointer is taken before the move, since the unique_ptr is empty once the services
    // own the recorder.
    auto scriptedAudio = std::make_unique<ScriptedAudio>();
    audio = scriptedAudio.get();
    engine->services().audio = std::move(scriptedAudio);
    auto scriptedHaptics = std::make_unique<ScriptedHaptics>();
    haptics = scriptedHaptics.get();
    engine->services().haptics = std::move(scriptedHaptics);
  }
  // The first call after Open() runs the options' start; until then both switches read off.
  void Frame() { engine->RunFrames(clock, 1); }

  // Whether the switch objects show `on`: [0] exactly while on, [1] exactly while off.
  static bool Shows(const std::array<Ref<GameObject>, 2>& pair, bool on) {
    // Both halves must hold, so a pair with both objects active, or both inactive, fails for
    // either value of `on`.
    return pair[0]->activeSelf() == on && pair[1]->activeSelf() == !on;
  }

  // Shared with each engine in turn, which is how saved values outlive the engine that wrote them.
  std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
  ManualClock clock;
  std::optional<Engine> engine;
  Options* options = nullptr;
  ScriptedAudio* audio = nullptr;      // owned by the engine's services
  ScriptedHaptics* haptics = nullptr;  // likewise
};

TEST_F(OptionsScene, OffUntilStartThenReadFromTheStore) {
  struct Case {
    std::optional<int> stored;  // nothing stored: a fresh install
    bool on;
  };
  // A missing key counts as on, and so does a nonzero value such as 7; a stored 0 is off.
  const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : std::string("absent"));
    // The store is shared by all the cases, so it is emptied to keep one case's keys out of the
    // next.
    store->DeleteAll();
    if (c.stored) {
      store->SetInt("Sounds", *c.stored);
      store->SetInt("Vibrations", *c.stored);
    }
    Open();
    EXPECT_FALSE(options->soundsOn);
    EXPECT_FALSE(options->vibrationsOn);
    Frame();
    EXPECT_EQ(options->soundsOn, c.on);
    EXPECT_EQ(options->vibrationsOn, c.on);
    EXPECT_TRUE(Shows(options->sounds, c.on));
    EXPECT_TRUE(Shows(options->vibrations, c.on));
    // Reading writes nothing: a fresh install keeps an empty store.
    EXPECT_EQ(store->HasKey("Sounds"), c.stored.has_value());
  }
}

TEST_F(OptionsScene, EachChangeIsSavedAtOnceAndSurvivesAReload) {
  Frame();
  options->ChangeSounds();
  // The fallback of -1 tells a saved 0 from a key that was never written.
  EXPECT_EQ(store->GetInt("Sounds", -1), 0);
  EXPECT_FALSE(store->HasKey("Vibrations"));
  EXPECT_TRUE(Shows(options->sounds, false));
  EXPECT_TRUE(Shows(options->vibrations, true));

  // Starting from on, three changes give off, on, off and so save 0; the fourth saves 1.
  options->ChangeVibrations();
  options->ChangeVibrations();
  options->ChangeVibrations();
  EXPECT_EQ(store->GetInt("Vibrations", -1), 0);
  options->ChangeVibrations();
  EXPECT_EQ(store->GetInt("Vibrations", -1), 1);

  // The two keys now hold different values, 0 and 1, so reading one switch from the other's key
  // would show here.
  Open();
  Frame();
  EXPECT_FALSE(options->soundsOn);
  EXPECT_TRUE(options->vibrationsOn);
  EXPECT_TRUE(Shows(options->sounds, false));
}

TEST_F(OptionsScene, SwitchedOffSoundsAndImpulsesAreNotSent) {
  Options::PlayOneShot("tap", 1);  // during scene creation: both switches still read off
  Options::MediumImpulse();
  EXPECT_TRUE(audio->played.empty());
  EXPECT_TRUE(haptics->impulses.empty());

  Frame();
  Options::PlayOneShot("tap", 0.5f);
  Options::LightImpulse();
  Options::MediumImpulse();
  // One clip, not two: the call made before the first frame was dropped rather than held back
  // until the switch came on.
  ASSERT_EQ(audio->played.size(), 1u);
  EXPECT_EQ(audio->played[0].clipName, "tap");
  EXPECT_FLOAT_EQ(audio->played[0].volume, 0.5f);
  EXPECT_EQ(haptics->impulses, (std::vector<std::string>{"Light", "Medium"}));

  options->ChangeSounds();
  options->ChangeVibrations();
  Options::PlayOneShot("tap", 1);
  Options::LightImpulse();
  Options::MediumImpulse();
  EXPECT_EQ(audio->played.size(), 1u);
  EXPECT_EQ(haptics->impulses.size(), 2u);
}

// ---------------------------------------------------------------- garage

class Garage : public testing_economy::EconomyScene {
 protected:
  void SetUp() override {
    Build();
    GameObject* canvasObject = engine.scene().CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>()->StretchToParent();
    built = CreateOptionsAndGarage(*canvasObject);
    // The built game already owns cars. Clearing the counts before a test opens the panel lets it
    // decide alone which rows unlock.
    for (GM::CarClass& kind : gm().cars) kind.carLevel = 0;
  }
  MyCarsPanel& panel() { return *built.garage; }
  void Open() { panel().gameObject().SetActive(true); }
  // Image [0] shows an unlocked row and image [1] a locked one. The check also fails when both or
  // neither are active, which the returned value alone would hide.
  bool Unlocked(int row) {
    const MyCarsPanel::ImageClass& r = panel().carImages[static_cast<size_t>(row)];
    EXPECT_NE(r.carImages[0]->gameObject().activeSelf(), r.carImages[1]->gameObject().activeSelf()) << row;
    return r.carImages[0]->gameObject().activeSelf();
  }
  std::string Amount(int row) { return panel().carImages[static_cast<size_t>(row)].carAmount->text; }
  std::string Value(int row) { return panel().carImages[static_cast<size_t>(row)].carValue->text; }

  OptionsAndGarage built;
};

TEST_F(Garage, OwningALevelUnlocksEveryLevelBelowIt) {
  ASSERT_EQ(panel().carImages.size(), static_cast<size_t>(kCarLevelCount));
  // Only kind 2 is owned, yet rows 0 and 1 unlock as well while their amounts stay "0".
  gm().cars[2].carLevel = 4;
  gm().cars[3].carValue = 123456;  // the one amount notation of the screen
  Open();                          // the first refresh comes with the opening, before any frame
  for (int i = 0; i < kCarLevelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Unlocked(i), i <= 2);
    EXPECT_EQ(Amount(i), i == 2 ? "4" : "0");
    // The other kinds cost 10 more per row, $10 for row 0 and $30 for row 2; 123456 is shortened
    // to four digits, $123.5K.
    EXPECT_EQ(Value(i), i == 3 ? "$123.5K" : "$" + std::to_string(10 * (i + 1)));
  }
}

TEST_F(Garage, FollowsTheCarsWhileOpenAndStopsWhenClosed) {
  gm().cars[0].carLevel = 3;
  Open();
  EXPECT_EQ(Amount(0), "3");
  EXPECT_FALSE(Unlocked(5));

  // Row 0 stays unlocked with no car left, because the owned kind 5 lies above it.
  gm().cars[0].carLevel = 0;  // a merge behind the open panel
  gm().cars[5].carLevel = 1;
  Frames(1);
  EXPECT_EQ(Amount(0), "0");
  EXPECT_EQ(Amount(5), "1");
  EXPECT_TRUE(Unlocked(0));
  EXPECT_TRUE(Unlocked(5));
  EXPECT_FALSE(Unlocked(6));

  panel().gameObject().SetActive(false);
  EXPECT_FALSE(panel().IsRoutineRunning("ProcessImages"));
  // The closed panel must keep its old "1" through two frames; the next opening then brings the
  // new count.
  gm().cars[5].carLevel = 0;
  Frames(2);
  EXPECT_EQ(Amount(5), "1");
  Open();
  EXPECT_EQ(Amount(5), "0");
  // Unlocking is worked out afresh from the cars owned now, so with none left even row 0 locks
  // again.
  EXPECT_FALSE(Unlocked(0));
}

TEST_F(Garage, ARowWithoutACarKindIsReportedOnce) {
  LogCapture cap;
  // Kinds 0 to 2 exist and the rows from 3 up have none. Both calls together may log a single
  // error, the one naming row 9, and the rows that do have a kind are still filled.
  panel().ShowCars(std::vector<GM::CarClass>(3));
  panel().ShowCars(std::vector<GM::CarClass>(3));
  EXPECT_TRUE(cap.Contains("Garage row 9 has no car kind (the game has 3 kinds): the row is not filled",
                           LogLevel::Error));
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_EQ(Amount(2), "0");
}

TEST_F(Garage, CornerButtonsOpenOnePanelAtATime) {
  GameObject* root = built.optionsPanel->parent();
  // Runs the handler directly, without a finger press or a frame. Only direct children of the root
  // are searched, and a name that matches nothing is passed over silently, so the panel checks
  // after each call have to catch it.
  auto click = [&](const char* name) {
    for (GameObject* child : root->children())
      if (child->name == name) child->GetComponent<Button>()->onClick.Invoke();
  };
  GameObject& garagePanel = panel().gameObject();
  click("OptionsButton");
  EXPECT_TRUE(built.optionsPanel->activeSelf());
  click("GarageButton");
  EXPECT_FALSE(built.optionsPanel->activeSelf());
  EXPECT_TRUE(garagePanel.activeSelf());
  // A second press on the same button closes its panel again.
  click("GarageButton");
  EXPECT_FALSE(garagePanel.activeSelf());
  EXPECT_EQ(built.options, Options::Instance());
}

}  // namespace
}  // namespace lt
