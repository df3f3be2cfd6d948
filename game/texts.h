// Every text the game shows, in Windows-1252.
#pragma once

#include "kolorundell_version.h"

namespace texts {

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
inline constexpr const char* kWindowTitle = "Standard";

inline constexpr const char* kLevelLine = "Du bist in Level : ";
inline constexpr const char* kFreeSoftware = "Kostenlose Software auf meiner Homepage.";
inline constexpr const char* kInternet = "Internet : ";
inline constexpr const char* kControls = "Steuerung :";
inline constexpr const char* kSpaceLine = "Space f\xFCr Rotation des Farbkreises.";
inline constexpr const char* kArrowLine = "Pfeiltasten f\xFCr die Auswahl des Farbkreises.";
inline constexpr const char* kSaveLine = "Aktueller Spielstand speichern mit \xB4S\xB4";
inline constexpr const char* kLoadLine = "Letzen Spielstand laden mit \xB4L\xB4";
inline constexpr const char* kEscLine = "Spiel beeanden ohne Speichern mit Esc.";

inline constexpr const char* kProgressStart = "Bearbeite gerade Vorgang : ";
inline constexpr const char* kProgressMiddle = " von insgesamt : ";
inline constexpr const char* kProgressEnd = " Vorg\xE4nge.";

inline constexpr const char* kNoSave = "Kein gespeicherter Spielstand vorhanden.";
inline constexpr const char* kDamagedSave = "Der Spielstand ist besch\xE4" "digt und wurde nicht geladen.";
inline constexpr const char* kSaveFailed = "Der Spielstand konnte nicht gespeichert werden.";

}  // namespace texts
