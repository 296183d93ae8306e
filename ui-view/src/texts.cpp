// The UI text table and the language choice.
#include "vorn/ui/texts.h"

#include <array>
#include <cstdlib>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"

namespace vorn::ui {
namespace {

// Holds the interface strings in Russian, English and Spanish and decides which of the three to
// show. A text's row number is its key: tr() picks the row by key, then the column by language.
// ui_language() works out the language from environment variables, which it reads through a lookup
// function, and language_from_locale() turns a value such as "ru_RU.UTF-8" into a language.
// Nothing here remembers the result: the caller keeps it and passes it to tr().
struct Row {
  // Table rows fill these members by position: Russian, English, Spanish. All three have the same
  // type, so changing the order here would swap languages on screen without a compile error.
  std::string_view ru, en, es;
};

// Row 26 uses this constant in all three columns, so the licence line reads the same in every UI
// language and is changed in one place.
constexpr std::string_view kLicence = "Licensed under the Mozilla Public License 2.0; assets under their own licences.";
// Shared by the three columns of row 27 in the same way; this line is not translated either.
constexpr std::string_view kRights = "© 2026 The Vorn Viewer developers. All rights reserved.";

// A row's position is its key, and callers pass bare numbers: opening a drawing uses 34, 30 and
// 39. Inserting or removing a row in the middle shifts all later texts under the wrong keys, so a
// new text belongs at the end, together with a larger kTextKeyCount. The numbers in the row
// comments are for readers; the compiler does not check them. Too many rows fail to compile, but
// too few compile and leave empty strings at the end. Rows with equal text, such as 65 and 95, are
// separate keys and can be reworded separately.
constexpr std::array<Row, kTextKeyCount> kRows = {{
    /* 0 */ {"Vorn Viewer", "Vorn Viewer", "Vorn Viewer"},
    /* 1 */ {"Открыть…", "Open…", "Abrir…"},
    /* 2 */ {"Вписать", "Fit", "Ajustar"},
    /* 3 */ {"Увеличить", "Zoom in", "Acercar"},
    /* 4 */ {"Уменьшить", "Zoom out", "Alejar"},
    /* 5 */ {"Веса линий", "Lineweights", "Grosores de línea"},
    /* 6 */ {"О программе Vorn Viewer", "About Vorn Viewer", "Acerca de Vorn Viewer"},
    /* 7 */ {"Сторонние компоненты", "Third-party components", "Componentes de terceros"},
    /* 8 */ {"Закрыть", "Close", "Cerrar"},
    /* 9 */ {"Выход", "Quit", "Salir"},
    /* 10 */ {"Файл", "File", "Archivo"},
    /* 11 */ {"Вид", "View", "Ver"},
    /* 12 */ {"Справка", "Help", "Ayuda"},
    /* 13 */ {"Модель", "Model", "Modelo"},
    /* 14 */ {"Только чтение", "Read-only", "Solo lectura"},
    /* 15 */ {"Чертёж не открыт", "No drawing open", "No hay ningún dibujo abierto"},
    /* 16 */ {"Откройте чертёж (Файл ▸ Открыть или перетащите сюда файл .dwg/.dxf)",
              "Open a drawing (File ▸ Open, or drop a .dwg/.dxf file here)",
              "Abra un dibujo (Archivo ▸ Abrir, o suelte aquí un archivo .dwg/.dxf)"},
    /* 17 */ {"Координаты", "Coordinates", "Coordenadas"},
    /* 18 */ {"Масштаб", "Zoom", "Zoom"},
    /* 19 */ {"Пространство", "Space", "Espacio"},
    /* 20 */ {"Без имени", "Untitled", "Sin título"},
    /* 21 */ {"Замечания к чертежу", "Drawing notes", "Notas del dibujo"},
    /* 22 */ {"замечаний", "notes", "notas"},
    /* 23 */ {"Чертёж показан частично: достигнут предел отображения.",
              "The drawing is shown partially: its display budget was reached.",
              "El dibujo se muestra en parte: se alcanzó su límite de visualización."},
    /* 24 */ {"Растровые изображения пока не показываются (W1).", "Raster images are not shown yet (W1).",
              "Las imágenes ráster aún no se muestran (W1)."},
    /* 25 */ {"Vorn Viewer — просмотр и печать чертежей проектирования и черчения.",
              "Vorn Viewer — open design and drafting drawings for viewing and printing.",
              "Vorn Viewer — abra dibujos de diseño y delineación para verlos e imprimirlos."},
    /* 26 */ {kLicence, kLicence, kLicence},
    /* 27 */ {kRights, kRights, kRights},
    /* 28 */ {"Версия", "Version", "Versión"},
    /* 29 */ {"Просмотр без права правки", "Read-only viewer", "Visor de solo lectura"},
    /* 30 */ {"Не удалось открыть чертёж", "Could not open the drawing", "No se pudo abrir el dibujo"},
    /* 31 */ {"Не удалось открыть", "Could not open", "No se pudo abrir"},
    /* 32 */ {"Лист", "Layout", "Presentación"},
    /* 33 */ {"Недавние", "Recent", "Recientes"},
    /* 34 */ {"Открытие…", "Opening…", "Abriendo…"},
    /* 35 */ {"чтение файла", "reading the file", "leyendo el archivo"},
    /* 36 */ {"разбор чертежа", "decoding the drawing", "descodificando el dibujo"},
    /* 37 */ {"подготовка листов", "preparing the sheets", "preparando las hojas"},
    /* 38 */ {"Отмена", "Cancel", "Cancelar"},
    /* 39 */ {"Открытие отменено", "Opening cancelled", "Apertura cancelada"},
    /* 40 */ {"Открыть в Vorn Editor", "Open in Vorn Editor", "Abrir en Vorn Editor"},
    /* 41 */ {"Слои", "Layers", "Capas"},
    /* 42 */ {"Фильтр слоёв", "Filter layers", "Filtrar capas"},
    /* 43 */ {"Показать все", "Show all", "Mostrar todas"},
    /* 44 */ {"Слой видим (только в этом сеансе)", "Layer visible (session only)",
              "Capa visible (solo en esta sesión)"},
    /* 45 */ {"Слой заморожен (только в этом сеансе)", "Layer frozen (session only)",
              "Capa inutilizada (solo en esta sesión)"},
    /* 46 */ {"Объектов", "Objects", "Objetos"},
    /* 47 */ {"Найти текст", "Find text", "Buscar texto"},
    /* 48 */ {"Искомый текст", "Text to find", "Texto que buscar"},
    /* 49 */ {"Учитывать регистр", "Match case", "Coincidir mayúsculas"},
    /* 50 */ {"Слово целиком", "Whole word", "Palabra completa"},
    /* 51 */ {"Ничего не найдено", "Nothing found", "No se encontró nada"},
    /* 52 */ {"Найдено", "Found", "Encontrado"},
    /* 53 */ {"Перейти", "Go to", "Ir a"},
    /* 54 */ {"Измерить", "Measure", "Medir"},
    /* 55 */ {"Расстояние", "Distance", "Distancia"},
    /* 56 */ {"Площадь", "Area", "Área"},
    /* 57 */ {"Угол", "Angle", "Ángulo"},
    /* 58 */ {"Радиус", "Radius", "Radio"},
    /* 59 */ {"Укажите точки; Enter завершает площадь, Esc отменяет",
              "Click points; Enter finishes the area, Esc cancels",
              "Haga clic en los puntos; Intro termina el área, Esc cancela"},
    /* 60 */ {"Измерение", "Measurement", "Medición"},
    /* 61 */ {"Vorn Editor не найден", "Vorn Editor was not found", "No se encontró Vorn Editor"},
    /* 62 */ {"Просмотрщик не правит чертежи; откройте файл в Vorn Editor.",
              "The viewer cannot edit drawings; open the file in Vorn Editor.",
              "El visor no puede editar dibujos; abra el archivo en Vorn Editor."},
    /* 63 */ {"ед. чертежа", "drawing units", "unidades del dibujo"},
    /* 64 */ {"кв. ед. чертежа", "sq. drawing units", "unidades² del dibujo"},
    /* 65 */ {"Печать…", "Print…", "Imprimir…"},
    /* 66 */ {"Печать", "Print", "Imprimir"},
    /* 67 */ {"Что печатать", "What to print", "Qué imprimir"},
    /* 68 */ {"Текущий лист", "Current sheet", "Hoja actual"},
    /* 69 */ {"Все листы (один PDF)", "All sheets (one PDF)", "Todas las hojas (un PDF)"},
    /* 70 */ {"Модель", "Model", "Modelo"},
    /* 71 */ {"Устройство", "Device", "Dispositivo"},
    /* 72 */ {"PDF (файл)", "PDF (file)", "PDF (archivo)"},
    /* 73 */ {"Размер бумаги", "Paper size", "Tamaño de papel"},
    /* 74 */ {"Ориентация", "Orientation", "Orientación"},
    /* 75 */ {"Книжная", "Portrait", "Vertical"},
    /* 76 */ {"Альбомная", "Landscape", "Horizontal"},
    /* 77 */ {"Область печати", "Plot area", "Área de trazado"},
    /* 78 */ {"Лист", "Layout", "Presentación"},
    /* 79 */ {"Границы", "Extents", "Extensión"},
    /* 80 */ {"Лимиты", "Limits", "Límites"},
    /* 81 */ {"Рамка", "Window", "Ventana"},
    /* 82 */ {"Экран", "Display", "Pantalla"},
    /* 83 */ {"Вписать в лист", "Fit to paper", "Ajustar al papel"},
    /* 84 */ {"Масштаб", "Scale", "Escala"},
    /* 85 */ {"Единиц бумаги на единицу чертежа или отношение, например 1:50",
              "Paper units per drawing unit, or a ratio such as 1:50",
              "Unidades de papel por unidad de dibujo, o una proporción como 1:50"},
    /* 86 */ {"Центрировать", "Center the plot", "Centrar el trazado"},
    /* 87 */ {"Смещение по X (мм)", "X offset (mm)", "Desplazamiento X (mm)"},
    /* 88 */ {"Смещение по Y (мм)", "Y offset (mm)", "Desplazamiento Y (mm)"},
    /* 89 */ {"Печатать прозрачность", "Plot transparency", "Trazar transparencia"},
    /* 90 */ {"Таблица стилей печати", "Plot style table", "Tabla de estilos de trazado"},
    /* 91 */ {"Предпросмотр", "Preview", "Vista previa"},
    /* 92 */ {"Лист в том виде, как он будет напечатан", "The sheet as it will print",
              "La hoja tal como se imprimirá"},
    /* 93 */ {"Страница", "Page", "Página"},
    /* 94 */ {"страниц", "pages", "páginas"},
    /* 95 */ {"Печать…", "Print…", "Imprimir…"},
    /* 96 */ {"Отмена", "Cancel", "Cancelar"},
    /* 97 */ {"Напечатано в", "Plotted to", "Trazado en"},
    /* 98 */ {"Не удалось напечатать", "Could not print", "No se pudo imprimir"},
    /* 99 */ {"В этом чертеже нет листов", "This drawing has no sheets", "Este dibujo no tiene hojas"},
    /* 100 */ {"Лист", "Sheet", "Hoja"},
    /* 101 */ {"Рамка печати", "Plot window", "Ventana de trazado"},
    /* 102 */ {"Печать", "Print", "Imprimir"},
    /* 103 */ {"Нет", "None", "Ninguna"},
    /* 104 */ {"Печать записывает выбранный вами PDF-файл; чертёж не меняется.",
               "Printing writes into the PDF file you choose; the drawing is not changed.",
               "La impresión escribe en el archivo PDF que elija; el dibujo no cambia."},
    /* 105 */ {"Печать отправляет задание на выбранный вами принтер; чертёж не меняется.",
               "Printing sends the job to the printer you choose; the drawing is not changed.",
               "La impresión envía el trabajo a la impresora que elija; el dibujo no cambia."},
    /* 106 */ {"Точность кривых (мм)", "Curve accuracy (mm)", "Precisión de curvas (mm)"},
    /* 107 */ {"Допустимое отклонение кривой от истинной формы на бумаге; печать допускает не более 0,1 мм",
               "How far a curve may depart from its true shape on paper; printing allows at most 0.1 mm",
               "Cuánto puede desviarse una curva de su forma real en el papel; la impresión admite como máximo 0,1 mm"},
    /* 108 */ {"Системный принтер", "System printer", "Impresora del sistema"},
    /* 109 */ {"Принтер", "Printer", "Impresora"},
    /* 110 */ {"Принтер по умолчанию", "Default printer", "Impresora predeterminada"},
    /* 111 */ {"Копии", "Copies", "Copias"},
    /* 112 */ {"Двусторонняя печать", "Two-sided", "Doble cara"},
    /* 113 */ {"Как в драйвере", "Printer default", "Según el controlador"},
    /* 114 */ {"Односторонняя", "Single-sided", "Una cara"},
    /* 115 */ {"С двух сторон (по длинному краю)", "Both sides (long edge)", "Ambas caras (borde largo)"},
    /* 116 */ {"С двух сторон (по короткому краю)", "Both sides (short edge)", "Ambas caras (borde corto)"},
    /* 117 */ {"Чёрно-белая", "Monochrome", "Monocromo"},
    /* 118 */ {"Отправлено на принтер", "Sent to the printer", "Enviado a la impresora"},
    /* 119 */ {"Системные принтеры не найдены", "No system printers found",
               "No se encontraron impresoras del sistema"},
    /* 120 */ {"Печать на принтер в этой системе недоступна", "Printing to a printer isn't available on this system",
               "La impresión en impresora no está disponible en este sistema"},
    /* 121 */ {"Планировщик CUPS не отвечает (запущен ли cupsd?)",
               "The CUPS scheduler doesn't answer (is cupsd running?)",
               "El planificador de CUPS no responde (¿se está ejecutando cupsd?)"},
    /* 122 */ {"Обновить", "Refresh", "Actualizar"},
    /* 123 */ {"Файл…", "File…", "Archivo…"},
    /* 124 */ {"Форматы из .pc3…", "Formats from .pc3…", "Formatos de .pc3…"},
    /* 125 */ {"В файле .pc3 нет читаемых размеров бумаги; показан стандартный список",
               "The .pc3 file has no readable paper sizes; the standard list is shown",
               "El archivo .pc3 no tiene tamaños de papel legibles; se muestra la lista estándar"},
    /* 126 */ {"Не удалось прочитать файл", "Could not read the file", "No se pudo leer el archivo"},
    /* 127 */ {"Предупреждения таблицы", "Table warnings", "Advertencias de la tabla"},
}};

// The lookup behind ui_language() without arguments. An unset variable gives nullopt, while one
// that is set but empty gives an empty string, so the caller can tell them apart.
std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  // Tested first because building a std::string from a null pointer is undefined.
  if (value == nullptr) return std::nullopt;
  // Copied, since the text getenv points to may change or vanish when the environment is modified
  // later.
  return std::string(value);
}

}  // namespace

// The key must be below kTextKeyCount, because operator[] does not check the range. The returned
// view refers to static text and stays valid for the whole run. For example, tr(Language::Spanish,
// 8) takes row 8 and returns "Cerrar".
std::string_view tr(Language language, std::uint8_t key) {
  const Row& row = kRows[key];
  switch (language) {
    case Language::Russian: return row.ru;
    case Language::Spanish: return row.es;
    // English leaves the switch for the shared return below. A value that is none of the three
    // languages ends there too, so the function has a text for any number cast to Language.
    case Language::English: break;
  }
  return row.en;
}

// For callers that hold the language as a plain number. The cast selects the overload above;
// without it this function would call itself. A number that matches no language gets the English
// text.
std::string_view tr(std::uint8_t language, std::uint8_t key) { return tr(static_cast<Language>(language), key); }

// Matches the two-letter language part of a locale name. "ru_RU.UTF-8" is cut to "ru_RU", then to
// "ru", and gives Russian; "es-MX" gives Spanish. nullopt means that the value names none of the
// three languages, and the choice of a fallback is left to the caller.
std::optional<Language> language_from_locale(std::string_view value) {
  // Padding has to go before the length test below: " en" would count as three characters and be
  // refused.
  std::string_view kept = trim_unicode_space(value);
  // Cuts off the codeset and the modifier. If neither mark occurs, find_first_of returns npos and
  // substr keeps the whole text, so a plain "en" passes unchanged.
  kept = kept.substr(0, kept.find_first_of("@."));
  // Accepts the underscore of POSIX names ("en_US") as well as the hyphen of language tags
  // ("en-US").
  const std::string_view part = kept.substr(0, kept.find_first_of("_-"));
  // The exact length keeps "eng" or "russian" from matching by their first letters, and it
  // guarantees that part[0] and part[1] exist. "C.UTF-8", already cut to "C", stops here.
  if (part.size() != 2) return std::nullopt;
  // Folding the case lets "RU" and "Es" match as well.
  const char a = ascii_lower(part[0]), b = ascii_lower(part[1]);
  if (a == 'r' && b == 'u') return Language::Russian;
  if (a == 'e' && b == 'n') return Language::English;
  if (a == 'e' && b == 's') return Language::Spanish;
  return std::nullopt;
}

// VORN_LOCALE ranks first, then the system variables, then English. An unrecognised VORN_LOCALE is
// passed over, but an unrecognised system variable still decides. So VORN_LOCALE=de with
// LANG=es_ES.UTF-8 gives Spanish, whereas LC_ALL=de_DE.UTF-8 with LANG=es_ES.UTF-8 gives English.
Language ui_language(EnvLookup env) {
  // Invalid UTF-8 is repaired here rather than skipped as it is below, so damaged bytes after the
  // language part do not cost the user this setting.
  if (const std::optional<std::string> own = env("VORN_LOCALE"))
    if (const std::optional<Language> language = language_from_locale(utf8_repair(*own))) return *language;
  // The order is the precedence POSIX gives these variables for messages: LC_ALL overrides
  // LC_MESSAGES, and LANG is the default.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = env(name);
    // Only an unset variable or one with invalid UTF-8 lets the next name have its turn.
    if (!value || !utf8_is_valid(*value)) continue;
    // Returning here even for an unknown value ends the search: LC_ALL=C with LANG=ru_RU.UTF-8
    // gives English, not Russian.
    return language_from_locale(*value).value_or(Language::English);
  }
  // Reached when none of the three system variables is set to valid UTF-8.
  return Language::English;
}

// Reads the environment anew on each call. The ViewerApp constructor stores the result, so a later
// change to the variables does not reach app.language.
Language ui_language() { return ui_language(process_env); }

}  // namespace vorn::ui
