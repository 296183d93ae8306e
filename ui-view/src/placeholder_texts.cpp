// The UI texts of the measuring menu and the Print dialog's lists in Russian,
// English and Spanish; stands in for the viewer's text table.
#include <array>

#include "vorn/ui/choice_ui.h"

namespace vorn::ui {

namespace {

struct Text {
  std::uint8_t key;
  std::array<std::string_view, 3> text;  // Russian, English, Spanish
};

constexpr Text kTexts[] = {
    {54, {"Измерить", "Measure", "Medir"}},
    {55, {"Расстояние", "Distance", "Distancia"}},
    {56, {"Площадь", "Area", "Área"}},
    {57, {"Угол", "Angle", "Ángulo"}},
    {58, {"Радиус", "Radius", "Radio"}},
    {60, {"Измерение", "Measurement", "Medición"}},
    {72, {"PDF (файл)", "PDF (file)", "PDF (archivo)"}},
    {78, {"Лист", "Layout", "Presentación"}},
    {79, {"Границы", "Extents", "Extensiones"}},
    {80, {"Лимиты", "Limits", "Límites"}},
    {81, {"Рамка", "Window", "Ventana"}},
    {82, {"Экран", "Display", "Pantalla"}},
    {103, {"Нет", "None", "Ninguno"}},
    {108, {"Системный принтер", "System printer", "Impresora del sistema"}},
    {110, {"Принтер по умолчанию", "Default printer", "Impresora predeterminada"}},
    {113, {"Как в драйвере", "Printer default", "Según el controlador"}},
    {114, {"Односторонняя", "Single-sided", "Una cara"}},
    {115, {"Двусторонняя (длинный край)", "Both sides (long edge)", "Doble cara (borde largo)"}},
    {116, {"Двусторонняя (короткий край)", "Both sides (short edge)", "Doble cara (borde corto)"}},
};

}  // namespace

std::string_view placeholder_tr(std::uint8_t language, std::uint8_t key) {
  const std::size_t lang = language <= 2 ? language : 1;
  for (const auto& t : kTexts)
    if (t.key == key) return t.text[lang];
  return {};
}

}  // namespace vorn::ui
