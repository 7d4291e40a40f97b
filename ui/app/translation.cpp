/*
 * Picks the text to show for a language from the caller's English and Simplified Chinese pair or
 * from a constant table. The English text is the key, so changing an English text at a call site
 * without changing its row here drops the translations and lets the fallback show. Languages 2 to
 * 8 map to table columns 0 to 6 by subtracting 2, in the lookup and in the list of table texts
 * alike. The table consists of string literals, so views into it stay valid for the whole run.
 */
#include "ui/app/translation.h"

namespace vx {

namespace {

// One row per key; an empty cell means the language has no entry (falls back).
struct Row {
  // Matched exactly, including case and spaces.
  std::string_view en;
  std::string_view text[7];  // zh-Hant, ja, ko, de, fr, es, pt-BR
};

// The order of the rows carries no meaning for lookup, but with two rows for one key only the
// first would be found.
constexpr Row TRANSLATIONS[] = {
    {"Del", {"刪", "削除", "삭제", "", "", "", ""}},
    {"Dup", {"複製", "複製", "복제", "", "", "", ""}},
    {"Fit", {"全頁", "全体", "맞춤", "Einpassen", "Ajuster", "Ajustar", "Ajustar"}},
    {"New", {"新建", "新規", "새로 만들기", "Neu", "Nouveau", "Nuevo", "Novo"}},
    {"Dark", {"炭黑", "ダーク", "다크", "Dunkel", "Sombre", "Oscuro", "Escuro"}},
    {"Grid", {"網格", "グリッド", "그리드", "Raster", "Grille", "Cuadrícula", "Grade"}},
    {"Open", {"打開", "開く", "열기", "Öffnen", "Ouvrir", "Abrir", "Abrir"}},
    {"Redo", {"重做", "やり直す", "다시 실행", "Wiederholen", "Rétablir", "Rehacer", "Refazer"}},
    {"Save", {"保存", "保存", "저장", "Speichern", "Enregistrer", "Guardar", "Salvar"}},
    {"Size", {"粗細", "太さ", "크기", "Größe", "Taille", "Tamaño", "Tamanho"}},
    {"Undo", {"復原", "戻す", "실행 취소", "Rückgängig", "Annuler", "Deshacer", "Desfazer"}},
    {"Brush", {"畫筆", "ブラシ", "브러시", "Pinsel", "Pinceau", "Pincel", "Pincel"}},
    {"Close", {"關閉", "閉じる", "닫기", "Schließen", "Fermer", "Cerrar", "Fechar"}},
    {"Guide", {"透視", "パース", "원근법", "Perspektive", "Perspective", "Perspectiva", "Perspectiva"}},
    {"Light", {"淺色", "ライト", "라이트", "Hell", "Clair", "Claro", "Claro"}},
    {"Pages", {"頁面", "ページ", "페이지", "Seiten", "Pages", "Páginas", "Páginas"}},
    {"Export", {"匯出", "書き出し", "내보내기", "Export", "Exporter", "Exportar", "Exportar"}},
    {"Layers", {"圖層", "レイヤー", "레이어", "Ebenen", "Calques", "Capas", "Camadas"}},
    {"Panels", {"分鏡", "コマ", "패널", "Panels", "Cases", "Viñetas", "Quadros"}},
    {"Reader", {"閱讀", "リーダー", "리더", "Leser", "Lecteur", "Lector", "Leitor"}},
    {"Script", {"劇本", "脚本", "대본", "Skript", "Scénario", "Guion", "Roteiro"}},
    {"Library", {"書架", "本棚", "서재", "Bibliothek", "Bibliothèque", "Biblioteca", "Biblioteca"}},
    {"Opacity", {"不透明度", "不透明度", "불투명도", "Deckkraft", "Opacité", "Opacidad", "Opacidade"}},
    {"Tools R", {"工具居右", "ツール右", "도구 오른쪽", "Werkz. R", "Outils D", "Herram. D", "Ferram. D"}},
    {"Pressure", {"壓感靈敏度", "筆圧感度", "필압 감도", "Druckempfindlichkeit", "Pression", "Presión", "Pressão"}},
    {"Smoothing", {"防抖平滑", "手ぶれ補正", "손떨림 보정", "Glättung", "Lissage", "Suavizado", "Suavização"}},
    {"333 Layouts", {"333 分鏡", "333 コマ", "333 컷", "333 Layouts", "333 Mises en page", "333 Diseños", "333 Layouts"}},
    {"300 Balloons", {"300 氣泡", "300 フキダシ", "300 말풍선", "300 Blasen", "300 Bulles", "300 Globos", "300 Balões"}},
    {"DRAWING LAYERS", {"", "描画レイヤー", "드로잉 레이어", "", "", "", ""}},
    {"Endpoint Taper", {"筆鋒收尖", "入り抜き", "필압 끝처리", "Verjüngung", "Effilage", "Punta", "Afinamento"}},
    {"BRUSH TIP & DYNAMICS", {"", "ブラシ＆筆圧設定", "브러시 및 필압", "", "", "", ""}},
    {"Choose Output & Export", {"", "保存先を選んで書き出し", "경로 선택 및 내보내기", "", "", "", ""}},
};

// The column must be 0 to 6; tr() makes sure of that before calling. An unknown key and an empty
// cell both give an empty view, so the caller treats them alike.
std::string_view lookup(std::string_view en, int column) {
  for (const auto& row : TRANSLATIONS)
    if (row.en == en) return row.text[column];
  return {};
}

}  // namespace

// tr(4, "Open", ...) reads column 2 and gives "열기". "DRAWING LAYERS" has no German cell, so
// language 5 gets the English text, while language 2 gets the Simplified Chinese one as the nearer
// script. When en or zh is returned, it is the caller's own view and lives only as long as the
// caller's text.
std::string_view tr(UiLanguage lang, std::string_view en, std::string_view zh) {
  if (lang == 0 || lang > 8) return en;
  if (lang == 1) return zh;
  std::string_view found = lookup(en, lang - 2);
  if (!found.empty()) return found;
  return lang == 2 ? zh : en;
}

// Leaves empty cells out, since tr() shows a fallback in their place. Languages 0, 1 and anything
// above 8 have no column and give an empty list.
std::vector<std::string_view> table_texts(UiLanguage lang) {
  std::vector<std::string_view> out;
  if (lang < 2 || lang > 8) return out;
  for (const auto& row : TRANSLATIONS)
    if (!row.text[lang - 2].empty()) out.push_back(row.text[lang - 2]);
  return out;
}

// The short forms "zh" and "pt" are accepted beside the full codes. "en" has no entry and reaches
// 0 through the final return, as "DE" does because of its case.
UiLanguage parse_lang_code(std::string_view code) {
  struct Code {
    std::string_view text;
    UiLanguage lang;
  };
  static constexpr Code CODES[] = {{"zh", 1}, {"zh-Hans", 1}, {"zh-Hant", 2}, {"ja", 3}, {"ko", 4},
                                   {"de", 5}, {"fr", 6},      {"es", 7},      {"pt", 8}, {"pt-BR", 8}};
  for (auto c : CODES)
    if (c.text == code) return c.lang;
  return 0;
}

}  // namespace vx
