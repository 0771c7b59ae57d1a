#pragma once

#include <QString>
#include <QStringList>

class QMenuBar;

// The caption with an access letter ('&') put before one of its characters:
// the first letter of a word that is not among `taken` (case-insensitive), else
// any letter not taken; a caption that already has one keeps it. `taken`
// receives the letter chosen. Without a free letter the caption stays as it is.
QString WithAccessLetter(const QString& caption, QString& taken);

// Gives the bar's menus and every item of each menu an access letter, unique
// within the bar and within each menu where the captions allow. Run after
// translation: the letters follow the texts shown.
void AssignAccessLetters(QMenuBar* bar);
