// Anchor so the modules library exists before its first module lands.
namespace modules {
void modules_anchor() {}
}
