// KeyCode: the keyboard keys the game reads, with their names for input scripts.
#pragma once
#include <string_view>

namespace engine {

// One list drives the enum and the names, so they never drift apart.
#define ENGINE_KEY_CODES(X)                                                                    \
  X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(Insert) X(Home) X(End) \
  X(PageUp) X(PageDown) X(UpArrow) X(DownArrow) X(RightArrow) X(LeftArrow)                    \
  X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8)   \
  X(Alpha9)                                                                                    \
  X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R)    \
  X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                                      \
  X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                   \
  X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)            \
  X(Minus) X(Equals) X(Comma) X(Period) X(Slash) X(KeypadEnter)

/// Escape doubles as the back key (the Android back button arrives as Escape).
enum class EKeyCode : int {
#define ENGINE_KEY_ENUM(name) name,
  ENGINE_KEY_CODES(ENGINE_KEY_ENUM)
#undef ENGINE_KEY_ENUM
  Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(EKeyCode::Count);

/// "Escape", "A", "Alpha1", "F5"; "" for Count or out-of-range values.
std::string_view KeyName(EKeyCode key);
/// The key with that name (case-insensitive); None when there is none.
EKeyCode KeyFromName(std::string_view name);

}  // namespace engine
