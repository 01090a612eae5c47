#pragma once

// The page's own lines, around the program's canvas: drawn at build time in
// the program's font, one picture each (the site's text/NAME.png, by the
// line tool of tools/), which the page shows with the text as the
// picture's alternative text. Nothing here is built into the program.

namespace cubenet {

struct PageLine {
  const char* name;  // the picture's file name, without .png
  const char* text;  // UTF-8, as the page's alt text
  int colour;        // palette index of the glyphs, on a transparent ground
};

inline constexpr PageLine kPageLines[] = {
    // Until the program's first frame.
    {"loading", "読み込んでいます…", 13},
    // Below the picture on a screen held upright, where it would be much
    // larger held sideways.
    {"turn", "横にすると大きくなります", 11},
    // The end line and the labels of its three buttons.
    {"ended", "立方体の展開図を終わりました。", 13},
    {"again", "もう一度はじめる", 13},
    {"explore", "自由に切って開く", 13},
    {"fold", "組み立てて調べる", 13},
    // In place of the end line where the program ended with an error, or of
    // the loading line or the picture where it could not start or stopped
    // for good.
    {"failed", "エラーのため止まりました。", 13},
    // With scripts off, in place of the loading line.
    {"noscript", "このページを使うには JavaScript を有効にしてください。", 13},
};

}  // namespace cubenet
