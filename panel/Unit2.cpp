#include "Unit2.h"

#include "Pelorin2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : TForm(parent) {
  InitPelorin2Pictures();
  setupUi(this);
  Loaded();
  DoCreate();
}

// For a window shown modally, Close only ends the modal showing.
void TForm2::SpeedButton1Click() { close(); }
