// The latency watch: the map loop's current and averaged tick latency,
// coloured green below the operator's tolerance and red from it on. The
// tolerance is stored in the settings file as it is typed.
#pragma once

#include "sovrana/core/latency.h"
#include "sovrana/windows/window_environment.h"

#include <QWidget>

#include <optional>

class QGroupBox;
class QLineEdit;

namespace sovrana {

class TfLatency : public QWidget {
  Q_OBJECT
public:
  // Puts the stored tolerance into its edit (`FormCreate`).
  explicit TfLatency(WindowEnvironment environment, QWidget *parent = nullptr);

  QGroupBox *gLatency;
  QLineEdit *eCurrentLatency1, *eLatencyAveraged, *eLatencyTol;

  // What the map loop writes while the window is visible.
  void showLatency(const LatencyWatch &watch);

  void eLatencyTolChange();
  void eCurrentLatency1Change();

  // The tolerance the settings file held at creation when it was no whole
  // number (500 ms is used instead), for the program to tell at start.
  const std::optional<FieldError> &storedToleranceNote() const { return storedToleranceNote_; }

private:
  void toleranceEdited();

  WindowEnvironment env_;
  bool writeFailureShown_ = false;
  std::optional<FieldError> storedToleranceNote_;
};

} // namespace sovrana
