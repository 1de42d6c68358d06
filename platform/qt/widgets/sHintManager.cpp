#include "sHintManager.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

TsHintManager::TsHintManager(QObject* parent) : QObject(parent) {}
TsHintManager::~TsHintManager() = default;

void TsHintManager::SetColorStart(const QColor& Value) { FColorStart = Value; Restyle(); }
void TsHintManager::SetColorStop(const QColor& Value) { FColorStop = Value; Restyle(); }
void TsHintManager::SetBorderColor(const QColor& Value) { FBorderColor = Value; Restyle(); }
void TsHintManager::SetMarginH(int Value) { FMarginH = Value; Restyle(); }
void TsHintManager::SetMarginV(int Value) { FMarginV = Value; Restyle(); }
void TsHintManager::SetFont(const QFont& Value) { FFont = Value; Restyle(); }
void TsHintManager::SetFontColor(const QColor& Value) { FFontColor = Value; Restyle(); }
void TsHintManager::SetPauseHide(int Value) { FPauseHide = Value; }

void TsHintManager::Apply(QWidget*) const {}
QString TsHintManager::StyleSheet() const { return {}; }
bool TsHintManager::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }
void TsHintManager::Restyle() {}
