/*
 * Builds colour and alpha tweens for sprite renderers and materials from a getter, a setter and an
 * end value. A null object gives a logged warning and a default handle. The material overloads
 * without a property id forward to those with one, which do the check and build the tween.
 */
#include "engine/tween/render_tweens.h"

#include "engine/core/log.h"
#include "engine/render/shader.h"
#include "engine/tween/value_plugins.h"

namespace Engine::Tweens {

namespace {
// Takes an untyped pointer so that one check serves both kinds of target; `what` ends the log
// message.
bool Check(const void* p, const char* what) {
    if (p) return true;
    Log::Warning(std::string("Tween not made: no ") + what);
    return false;
}
}  // namespace

Tween ColorTo(SpriteRenderer* r, Color end, float duration) {
    if (!Check(r, "sprite renderer")) return {};
    return detail::ValueTween<Color>([r] { return r->GetColor(); }, [r](Color c) { r->SetColor(c); }, end, duration,
                                     r);
}

Tween Fade(SpriteRenderer* r, float alpha, float duration) {
    if (!Check(r, "sprite renderer")) return {};
    return detail::AlphaTween([r] { return r->GetColor(); }, [r](Color c) { r->SetColor(c); }, alpha, duration, r);
}

Tween ColorTo(Material* m, Color end, float duration) {
    // The int in third place picks the overload with a property id.
    return ColorTo(m, end, ShaderProperty::Color(), duration);
}

Tween ColorTo(Material* m, Color end, int id, float duration) {
    if (!Check(m, "material")) return {};
    return detail::ValueTween<Color>([m, id] { return m->GetColor(id); }, [m, id](Color c) { m->SetColor(id, c); },
                                     end, duration, m);
}

Tween Fade(Material* m, float alpha, float duration) { return Fade(m, alpha, ShaderProperty::Color(), duration); }

Tween Fade(Material* m, float alpha, int id, float duration) {
    if (!Check(m, "material")) return {};
    // The getter and setter pass whole colours, though only an alpha is given as the end.
    return detail::AlphaTween([m, id] { return m->GetColor(id); }, [m, id](Color c) { m->SetColor(id, c); }, alpha,
                              duration, m);
}

}  // namespace Engine::Tweens
