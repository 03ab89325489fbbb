// The value debugger: a corner button that opens a live list of labelled values read from getters.
#pragma once

#include "extensions/core/singleton_component.h"
#include "extensions/debug/gui_debug_settings.h"
#include "platform/debug_gui.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace lt::ext {

// One row of the value list.
class IGUI {
 public:
  virtual ~IGUI() = default;
  virtual void OnGUI(DebugGui& gui) = 0;
};

// The fixed size of both labels of a row.
struct GUILayoutOptions {
  float height = 0;  // pixels
  float width = 0;   // pixels
};

// The text of a value in the list: "True"/"False", "X:1.5 Y:-2 (Z:0)" for vectors, floats in their
// shortest form that reads back the same ("0.1", "3", "1e-05"), anything else in its fmt form.
[[nodiscard]] inline std::string DebugValueText(bool v) {
  return v ? "True" : "False";
}
[[nodiscard]] inline std::string DebugValueText(const std::string& v) {
  return v;
}
[[nodiscard]] inline std::string DebugValueText(Vec2 v) {
  return fmt::format("X:{} Y:{}", v.x, v.y);
}
[[nodiscard]] inline std::string DebugValueText(Vec3 v) {
  return fmt::format("X:{} Y:{} Z:{}", v.x, v.y, v.z);
}
template <class T>
[[nodiscard]] std::string DebugValueText(const T& v) {
  return fmt::format("{}", v);
}

// A row showing `label` and the getter's current value, read anew at every pass.
template <class T>
class GenericGUI : public IGUI {
 public:
  using GetUpdatedValue = std::function<T()>;

  GenericGUI(std::string label_, GUILayoutOptions options, GUIStyleSettings skin, GetUpdatedValue getter)
      : label(std::move(label_)),
        guiLayoutOptions(options),
        skinSettings(skin),
        GETValueEvent(std::move(getter)) {}

  std::string label;
  GUILayoutOptions guiLayoutOptions;
  GUIStyleSettings skinSettings;
  GetUpdatedValue GETValueEvent;

  // The value as shown (see DebugValueText).
  [[nodiscard]] virtual std::string GetValue() const { return DebugValueText(GETValueEvent()); }

  void OnGUI(DebugGui& gui) override {
    const DebugGuiSize size{guiLayoutOptions.width, guiLayoutOptions.height};
    gui.BeginHorizontal();
    gui.Label(label, skinSettings, size);
    gui.Label(GetValue(), skinSettings, size);
    gui.EndHorizontal();
  }
};

// The named rows.
class StringGUI final : public GenericGUI<std::string> {
  using GenericGUI::GenericGUI;
};
class BoolGUI final : public GenericGUI<bool> {
  using GenericGUI::GenericGUI;
};
class IntGUI final : public GenericGUI<int> {
  using GenericGUI::GenericGUI;
};
class FloatGUI final : public GenericGUI<float> {
  using GenericGUI::GenericGUI;
};
class Vector2GUI final : public GenericGUI<Vec2> {
  using GenericGUI::GenericGUI;
};
class Vector3GUI final : public GenericGUI<Vec3> {
  using GenericGUI::GenericGUI;
};

// A button of Size x Size pixels at the top-right corner opens and closes a list of values, one
// row per registered entry in registration order. Entries are numbered from 0 and numbers are
// never reused. Loads the "GUIDebugSettings" asset when it wakes; a refused asset is logged and
// the defaults are used.
class GUIDebugger : public SingletonComponent<GUIDebugger>, public DebugGuiHandler {
 public:
  static constexpr float Size = 63;  // screen pixels

  GUIDebugSettings guiDebugSettings;
  GUILayoutOptions guiLayoutOptions{guiDebugSettings.guiItemHeight, guiDebugSettings.guiItemWidth};
  bool isOpened = false;
  int lastIndex = 0;
  std::map<int, std::shared_ptr<IGUI>> debugValues;  // by entry number; copies share the entries

  // Each returns the new entry's number. Getters run on the main thread at every drawn pass.
  int AddString(std::string label, std::function<std::string()> getter);
  int AddBool(std::string label, std::function<bool()> getter);
  int AddInt(std::string label, std::function<int()> getter);
  int AddFloat(std::string label, std::function<float()> getter);
  int AddVector2(std::string label, std::function<Vec2()> getter);
  int AddVector3(std::string label, std::function<Vec3()> getter);
  // Any value fmt can format.
  template <class T>
  int AddCustom(std::string label, typename GenericGUI<T>::GetUpdatedValue getter) {
    return Register(std::make_shared<GenericGUI<T>>(std::move(label), guiLayoutOptions,
                                                    guiDebugSettings.guiStyle, std::move(getter)));
  }
  // Unregisters that entry; nothing for an unknown number.
  void Remove(int index) { debugValues.erase(index); }
  // Unregisters every entry and closes the list; numbering goes on.
  void Clear();

  // Loads the settings asset.
  void Awake() override;
  void OnGUI(DebugGui& gui) override;

 private:
  int Register(std::shared_ptr<IGUI> entry);
};

}  // namespace lt::ext
