// The about box of Pelorin2.
#pragma once
#include "Forms.h"
#include "ui_Unit2.h"

// The controls come from the stored layout Unit2.ui; its one handler is
// bound there by name.
class TForm2 : public TForm, public Ui::TForm2 {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

 public slots:
  void SpeedButton1Click();
};

extern TForm2* Form2;
