// Every text the game shows, in Windows-1252: the German texts of the game as it always was, and English.
#pragma once

#include "kolorundell_version.h"

namespace texts {

// Keeps the game's texts as compile-time pointers to string literals, in German and in English.
// The German texts are single constants that kGerman gathers into one record, while the English
// ones are written straight into kEnglish. For picks the record for a language, and the caller
// reads its fields. The web address, the error caption and the window title stand in neither
// record, so they do not change with the language.
enum class Language { kGerman, kEnglish };

// Ours to choose: the maker's notice, address, credit and rights lines, kept together here.
inline constexpr const char* kAuthorNotice = "von der Kolorundell-Werkstatt";
inline constexpr const char* kWebAddress = "www.kolorundell.example";
inline constexpr const char* kCreditLine = "Ein Spiel der Kolorundell-Werkstatt";
inline constexpr const char* kRightsLine = "Alle Rechte vorbehalten.";

inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kDeviceError = "DirectX 7 Fehler!";
inline constexpr const char* kScreenError = "Es konnte kein Bildschirm aufgebaut werden";
inline constexpr const char* kFarewellCaptionStart = "Kolorundell V" KOLORUNDELL_VERSION_SHOWN "    ";
inline constexpr const char* kFarewellTextStart = "Und nicht vergessen meine Homepage zu besuchen unter ";
inline constexpr const char* kWindowTitle = "Kolorundell";

inline constexpr const char* kLevelLine = "Du bist in Level : ";
inline constexpr const char* kFreeSoftware = "Kostenlose Software auf meiner Homepage.";
inline constexpr const char* kInternet = "Internet : ";
inline constexpr const char* kControls = "Steuerung :";
// The escape is the single Windows-1252 byte for u umlaut. It ends at the r, which is no hex
// digit.
inline constexpr const char* kSpaceLine = "Space f\xFCr Rotation des Farbkreises.";
inline constexpr const char* kArrowLine = "Pfeiltasten f\xFCr die Auswahl des Farbkreises.";
inline constexpr const char* kSaveLine = "Aktueller Spielstand speichern mit \xB4S\xB4";
inline constexpr const char* kLoadLine = "Letzen Spielstand laden mit \xB4L\xB4";
inline constexpr const char* kEscLine = "Spiel beeanden ohne Speichern mit Esc.";

// The three progress pieces carry their own spaces: with 3 and 20 put between them, the English
// ones read "Scrambling: turn 3 of 20."
inline constexpr const char* kProgressStart = "Bearbeite gerade Vorgang : ";
inline constexpr const char* kProgressMiddle = " von insgesamt : ";
inline constexpr const char* kProgressEnd = " Vorg\xE4nge.";

inline constexpr const char* kNoSave = "Kein gespeicherter Spielstand vorhanden.";
inline constexpr const char* kDamagedSave = "Der Spielstand ist besch\xE4" "digt und wurde nicht geladen.";
inline constexpr const char* kSaveFailed = "Der Spielstand konnte nicht gespeichert werden.";
// A save that is there but cannot be read (no permission, a folder, a FIFO): not known to be damaged.
inline constexpr const char* kUnreadableSave = "Der Spielstand konnte nicht gelesen werden.";
inline constexpr const char* kSoundOff = "Ton aus.";
inline constexpr const char* kSoundOn = "Ton an.";
inline constexpr const char* kHelpHint = "F1 zeigt die Hilfe mit allen Tasten.";

// The hint's line: start, the number of turns, then the end for one turn or for several.
inline constexpr const char* kHintStart = "Noch ";
inline constexpr const char* kHintOneTurn = " Zug";
inline constexpr const char* kHintTurns = " Z\xFCge";
inline constexpr const char* kHintNoWay = "Nicht l\xF6sbar";

// Every text that follows the game's one language, in one record per language: the language is chosen
// once at start and F2 in the help switches the whole game by choosing the other record.
struct Texts {
  const char* authorNotice;
  const char* creditLine;
  const char* rightsLine;
  const char* deviceError;
  const char* screenError;
  const char* farewellCaptionStart;
  const char* farewellTextStart;
  const char* levelLine;
  const char* freeSoftware;
  const char* internet;
  const char* controls;
  const char* spaceLine;
  const char* arrowLine;
  const char* saveLine;
  const char* loadLine;
  const char* escLine;
  const char* progressStart;
  const char* progressMiddle;
  const char* progressEnd;
  const char* noSave;
  const char* damagedSave;
  const char* saveFailed;
  const char* unreadableSave;
  const char* hintStart;
  const char* hintOneTurn;
  const char* hintTurns;
  const char* hintNoWay;
  const char* soundOff;  // M's notices
  const char* soundOn;
  const char* helpHint;  // the notice of a player's first start
};

inline constexpr Texts kGerman = {
    kAuthorNotice, kCreditLine,    kRightsLine, kDeviceError, kScreenError,     kFarewellCaptionStart,
    kFarewellTextStart, kLevelLine, kFreeSoftware, kInternet, kControls,       kSpaceLine,
    kArrowLine,    kSaveLine,      kLoadLine,   kEscLine,     kProgressStart,   kProgressMiddle,
    kProgressEnd,  kNoSave,        kDamagedSave, kSaveFailed,      kUnreadableSave,  kHintStart,
    kHintOneTurn,  kHintTurns,     kHintNoWay,
    kSoundOff,     kSoundOn,       kHelpHint,
};

// Written for players of English, not word for word: each line says what a player needs in the
// room the German line takes on the screen.
inline constexpr Texts kEnglish = {
    .authorNotice = "by the Kolorundell workshop",
    .creditLine = "A game by the Kolorundell workshop",
    .rightsLine = "Free software under the MIT licence.",
    .deviceError = "The screen or the keyboard could not be started.",
    .screenError = "The game screen could not be opened.",
    .farewellCaptionStart = "Kolorundell V" KOLORUNDELL_VERSION_SHOWN "    ",
    .farewellTextStart = "Thanks for playing! More free games at ",
    .levelLine = "You are on level ",
    .freeSoftware = "More free games on my homepage.",
    .internet = "Web: ",
    .controls = "Controls:",
    .spaceLine = "Space turns the selected wheel.",
    .arrowLine = "Arrow keys choose a wheel.",
    .saveLine = "S saves the game.",
    .loadLine = "L loads the saved game.",
    .escLine = "Esc quits without saving.",
    .progressStart = "Scrambling: turn ",
    .progressMiddle = " of ",
    .progressEnd = ".",
    .noSave = "There is no saved game yet.",
    .damagedSave = "The saved game is damaged and was not loaded.",
    .saveFailed = "The game could not be saved.",
    .unreadableSave = "The saved game could not be read.",
    .hintStart = "",
    .hintOneTurn = " turn to go",
    .hintTurns = " turns to go",
    .hintNoWay = "No way to solve this board",
    .soundOff = "Sound off.",
    .soundOn = "Sound on.",
    .helpHint = "Press F1 for the help with every key.",
};

// Any value other than kEnglish gives German. The reference is to a constant with static storage,
// so it may be kept. Language is a scoped enum, which lets its enumerators share their names with
// the two records.
constexpr const Texts& For(Language language) { return language == Language::kEnglish ? kEnglish : kGerman; }

}  // namespace texts
