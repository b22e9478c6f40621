// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/controls.h"

#include <cstdlib>

#include "content/roster.h"
#include "content/settings.h"
#include "content/lang.h"
#include "platform/gamepad.h"
#include "platform/keys.h"

namespace {
// Depends on the key code alone, never on what the players have bound. A key can therefore carry a
// command and fire a slot at once, as Space does by default; letters are matched by their
// upper-case codes.
tcommand CommandOf(uint16_t vk) {
    switch (vk) {
    case VK_UP: return tcommand::Up;
    case VK_DOWN: return tcommand::Down;
    case VK_LEFT: return tcommand::Left;
    case VK_RIGHT: return tcommand::Right;
    case VK_RETURN: return tcommand::Confirm;
    case VK_SPACE: return tcommand::Select;
    case VK_ESCAPE: return tcommand::Back;
    case VK_HOME: return tcommand::Home;
    case VK_END: return tcommand::End;
    case VK_BACK: return tcommand::Erase;
    case VK_DELETE: return tcommand::Delete;
    case VK_PAUSE: return tcommand::Pause;
    case 'J': return tcommand::Rename;
    case 'K': return tcommand::ChooseKey;
    case 'P': return tcommand::ChangeSide;
    case 'T': return tcommand::Phones;
    case 'H': return tcommand::Network;
    case 'R': return tcommand::WatchAgain;
    case 'O': return tcommand::Rematch;
    case 'F': return tcommand::Faster;
    default: return tcommand::None;
    }
}

// Keys with a name of their own, in the file and on the screen. What the
// key itself says stays as it is in every language; the words are looked up.
constexpr ttextid Same(const char* text) { return {"", text}; }
// The token is what KeyToken writes and KeyOfToken reads back, so changing one makes stored names
// unreadable. first and second are the two lines shown to the player and may be translated freely.
struct tnamedkey {
    uint16_t vk;
    const char* token;
    ttextid first, second;
};
constexpr ttextid KeyWord = TrMarkC("key", "Key");
constexpr ttextid KeypadWord = TrMarkC("keypad key", "Keypad");
// Both searches stop at the first match, so each vk and each token must occur once. Keys already
// named in DefaultTokens, such as Down, are left out because the slots' names are tried first.
constexpr tnamedkey NamedKeys[] = {
    {VK_UP, "Up", TrMarkC("key", "Arrow"), TrMarkC("key", "Up")},
    {VK_LEFT, "Left", TrMarkC("key", "Arrow"), TrMarkC("key", "Left")},
    {VK_RIGHT, "Right", TrMarkC("key", "Arrow"), TrMarkC("key", "Right")},
    {VK_SUBTRACT, "NumMinus", KeypadWord, Same("-")},
    {VK_MULTIPLY, "NumStar", KeypadWord, Same("*")},
    {VK_DIVIDE, "NumSlash", KeypadWord, Same("/")},
    {VK_DECIMAL, "NumDot", KeypadWord, Same(".")},
    {VK_SHIFT, "Shift", KeyWord, Same("Shift")},
    {VK_MENU, "Alt", KeyWord, Same("Alt")},
    {VK_TAB, "Tab", KeyWord, Same("Tab")},
    {VK_RETURN, "Enter", KeyWord, Same("Enter")},
    {VK_ESCAPE, "Esc", KeyWord, Same("Esc")},
    {VK_BACK, "Backspace", KeyWord, Same("Backspace")},
    {VK_PAUSE, "Pause", KeyWord, Same("Pause")},
    {20, "CapsLock", KeyWord, Same("Caps Lock")},
    {33, "PageUp", KeyWord, Same("Page Up")},
    {34, "PageDown", KeyWord, Same("Page Down")},
    {VK_END, "End", KeyWord, Same("End")},
    {VK_HOME, "Home", KeyWord, Same("Home")},
    {44, "PrintScreen", KeyWord, Same("Print Screen")},
    {VK_INSERT, "Insert", KeyWord, Same("Insert")},
    {VK_DELETE, "Delete", KeyWord, Same("Delete")},
    {91, "Win", KeyWord, Same("Win")},
    {92, "RightWin", KeyWord, Same("Win R")},
    {93, "Menu", KeyWord, Same("Menu")},
    {144, "NumLock", KeyWord, Same("Num Lock")},
    {145, "ScrollLock", KeyWord, Same("Scroll Lock")},
    {186, "Semicolon", KeyWord, Same(";")},
    {187, "Equals", KeyWord, Same("=")},
    {188, "Comma", KeyWord, Same(",")},
    {189, "Minus", KeyWord, Same("-")},
    {190, "Period", KeyWord, Same(".")},
    {191, "Slash", KeyWord, Same("/")},
    {192, "Grave", KeyWord, Same("`")},
    {219, "LeftBracket", KeyWord, Same("[")},
    {220, "Backslash", KeyWord, Same("\\")},
    {221, "RightBracket", KeyWord, Same("]")},
    {222, "Apostrophe", KeyWord, Same("'")},
    {226, "Less", KeyWord, Same("<")},
};
// The slots' own keys keep their own words; the file names them too.
constexpr const char* DefaultTokens[] = {"F1", "Q", "Ctrl", "Space", "N", "Down", "Num0", "NumPlus", "MouseLeft",
                                         "MouseRight"};

// An empty context is the mark set by Same: the id is returned as it stands. Everything else goes
// through Tr.
std::string Text(const ttextid& t) { return t.context && !*t.context ? std::string(t.id) : Tr(t); }

const tnamedkey* Named(uint32_t key) {
    for (const tnamedkey& k : NamedKeys)
        if (k.vk == key) return &k;
    return nullptr;
}

// Searches the built-in keys, not the players' choices, so a key keeps its name when its slot is
// bound to another one. Slots count from 1, which leaves 0 for none.
int DefaultSlotOf(uint32_t key) {
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (PlayerKeys[slot] == key) return slot;
    return 0;
}

bool IsLetterOrDigit(uint32_t key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }
bool IsFunctionKey(uint32_t key) { return key >= VK_F1 && key < VK_F1 + 24; }
// Zero is left out: its token, Num0, stands in DefaultTokens.
bool IsNumpadDigit(uint32_t key) { return key > VK_NUMPAD0 && key <= VK_NUMPAD0 + 9; }

uint32_t DefaultKey(int slot) { return PlayerKeys[slot]; }
}  // namespace

// A stored 0 means the player chose nothing and the built-in key holds. A slot out of range also
// gives 0, which no slot answers to.
uint32_t SlotKey(int slot) {
    if (slot < 1 || slot > SlotCount) return 0;
    const uint32_t chosen = Settings.keys[slot];
    return chosen != 0 ? chosen : DefaultKey(slot);
}

// Compares the keys in force: once slot 4 moves from Space to X, Space gives 0 and X gives 4.
int SlotOfKey(uint32_t key) {
    if (key == 0) return 0;
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (SlotKey(slot) == key) return slot;
    return 0;
}

// Fills in slot and command side by side and leaves it to the receiver which of them to use.
tinput KeyInput(uint16_t vk) {
    tinput in;
    in.source = vk == VK_MOUSE_LEFT || vk == VK_MOUSE_RIGHT ? tsource::Mouse : tsource::Keyboard;
    in.key = vk;
    in.slot = SlotOfKey(vk);
    in.command = CommandOf(vk);
    return in;
}

tinput TypedInput(uint8_t ch) {
    tinput in;
    in.typed = ch;
    return in;
}

// Changes only the press of a pad button that is bound to a slot. An unbound button keeps the slot
// it came with, and releases pass through untouched.
tinput BoundInput(const tinput& in) {
    if (in.source != tsource::Pad || in.key == 0 || !IsPress(in)) return in;
    tinput out = in;
    if (int slot = SlotOfKey(in.key)) out.slot = slot;
    return out;
}

// Keys that may not be bound to a slot. 0 is among them because Settings.keys uses it for "no
// choice"; Space and Down are not, since they are slots' own keys although CommandOf gives them
// commands too.
bool ReservedKey(uint32_t key) {
    if (IsPadKey(key)) return IsPadMenuButton(ButtonOfKey(key));
    switch (key) {
    case 0:
    case VK_ESCAPE:
    case VK_F11:
    case VK_RETURN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_BACK:
    case VK_PAUSE:
    case 'J':
    case 'K':
    case 'P':
    case 'T': return true;
    default: return false;
    }
}

// Settings change only when the result is bound; a refusal leaves the old key in force. For taken,
// the second value is the slot holding the key.
tbindresult BindSlotKey(int slot, uint32_t key) {
    if (slot < 1 || slot > SlotCount || ReservedKey(key)) return {tbinding::reserved, 0};
    const int holder = SlotOfKey(key);
    // Holding the key already is no conflict, so binding a slot to its present key succeeds.
    if (holder != 0 && holder != slot) return {tbinding::taken, holder};
    // The built-in key is stored as 0, the form SlotKey reads as "no choice".
    Settings.keys[slot] = key == DefaultKey(slot) ? 0 : key;
    return {tbinding::bound, 0};
}

// Can be refused like any other binding: if slot 4 moved to X and slot 2 then took Space,
// resetting slot 4 gives taken with holder 2.
tbindresult ResetSlotKey(int slot) {
    if (slot < 1 || slot > SlotCount) return {tbinding::reserved, 0};
    return BindSlotKey(slot, DefaultKey(slot));
}

// Tries the slots' own words first, then the table, then the ranges worked out from the code. A
// key nothing recognises still gets a line with its number.
std::array<std::string, 2> KeyLines(uint32_t key) {
    if (int slot = DefaultSlotOf(key)) return KeyNames[slot];
    if (const tnamedkey* k = Named(key)) return {Text(k->first), Text(k->second)};
    if (IsLetterOrDigit(key)) return {Tr(KeyWord), std::string(1, char(key))};
    if (IsFunctionKey(key)) return {Tr(KeyWord), "F" + std::to_string(key - VK_F1 + 1)};
    if (IsNumpadDigit(key)) return {Tr(KeypadWord), std::to_string(key - VK_NUMPAD0)};
    if (IsPadKey(key)) {
        const std::string label = PadButtonLabel(ButtonOfKey(key));
        return {Fill(Tr("Pad {number}"), {{"number", std::to_string(PadOfKey(key))}}),
                Fill(TrC("pad", "Button {name}"), {{"name", label.empty() ? std::to_string(ButtonOfKey(key)) : label}})};
    }
    return {Tr(KeyWord), std::to_string(key)};
}

// Follows the order of KeyLines but never translates, so the token is the same in every language.
// Any new form here needs its counterpart in KeyOfToken.
std::string KeyToken(uint32_t key) {
    if (int slot = DefaultSlotOf(key)) return DefaultTokens[slot - 1];
    if (const tnamedkey* k = Named(key)) return k->token;
    if (IsLetterOrDigit(key)) return std::string(1, char(key));
    if (IsFunctionKey(key)) return "F" + std::to_string(key - VK_F1 + 1);
    if (IsNumpadDigit(key)) return "Num" + std::to_string(key - VK_NUMPAD0);
    if (IsPadKey(key)) {
        const std::string label = PadButtonLabel(ButtonOfKey(key));
        return "Pad" + std::to_string(PadOfKey(key)) + "." + (label.empty() ? std::to_string(ButtonOfKey(key)) : label);
    }
    return "Key" + std::to_string(key);
}

namespace {
// A whole decimal number of at most five digits, or -1.
int SmallNumber(const std::string& s) {
    // Five digits reach 99999 at most, so atoi cannot overflow.
    if (s.empty() || s.size() > 5) return -1;
    // Refuses signs and spaces, which atoi alone would accept.
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::atoi(s.c_str());
}
}  // namespace

// The reverse of KeyToken, sensitive to case; 0 means the token names no key. Whole names are
// compared before the prefixes, so NumLock or PageUp never reach the number parsing.
uint32_t KeyOfToken(const std::string& token) {
    for (int slot = 1; slot <= SlotCount; ++slot)
        if (token == DefaultTokens[slot - 1]) return PlayerKeys[slot];
    for (const tnamedkey& k : NamedKeys)
        if (token == k.token) return k.vk;
    if (token.size() == 1 && IsLetterOrDigit(uint8_t(token[0]))) return uint8_t(token[0]);
    // A lone F has already been returned as the letter. F5 gives VK_F1 + 4, while F25 falls
    // through to 0.
    if (token.size() >= 2 && token[0] == 'F') {
        const int n = SmallNumber(token.substr(1));
        if (n >= 1 && n <= 24) return VK_F1 + uint32_t(n - 1);
    }
    if (token.rfind("Num", 0) == 0) {
        const int n = SmallNumber(token.substr(3));
        if (n >= 1 && n <= 9) return VK_NUMPAD0 + uint32_t(n);
    }
    if (token.rfind("Pad", 0) == 0) {
        // Pad2.7 splits into pad 2 and button text 7. From here on every path returns, so a
        // malformed pad token cannot be taken for another form.
        const size_t dot = token.find('.');
        if (dot == std::string::npos) return 0;
        const int pad = SmallNumber(token.substr(3, dot - 3));
        if (pad < 1 || pad > MaxPads) return 0;
        const std::string button = token.substr(dot + 1);
        // Labels come before numbers, as KeyToken writes a number only for a button without a
        // label. The check for empty text keeps "Pad1." from matching the first unlabelled button.
        for (int b = 0; b < 256; ++b)
            if (button == PadButtonLabel(b) && !button.empty()) return PadKeyCode(pad, b);
        const int b = SmallNumber(button);
        return b >= 0 && b < 256 ? PadKeyCode(pad, b) : 0;
    }
    if (token.rfind("Key", 0) == 0) {
        // Reads back KeyToken's last resort, so Key300 gives 300. Key0 is refused because 0 stands
        // for no key.
        const int n = SmallNumber(token.substr(3));
        if (n >= 1 && n < 0xFFFE) return uint32_t(n);
    }
    return 0;
}
