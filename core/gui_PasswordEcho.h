#pragma once
// Password edits show "*" for each character typed, whatever the style's own
// echo character ("●" in Fusion).
class QLineEdit;

void SetPasswordEcho(QLineEdit *edit);
