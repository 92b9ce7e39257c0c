// Anchor so the UI library exists before its first screen lands.
namespace ui {
void ui_anchor() {}
}
