// The front end's own texts in the console's language. The host says which language
// its plug-in speaks ("de" when the user's locale is German and the plug-in has a
// German resource file); the plug-in's texts come translated from the host, and the
// few texts of the page itself are looked up here. English is the key and the fallback.
const GERMAN = {
  'Menu bar': 'Menüleiste', Toolbar: 'Symbolleiste', Back: 'Zurück', 'Back (Alt+Left)': 'Zurück (Alt+Links)',
  Forward: 'Vorwärts', 'Forward (Alt+Right)': 'Vorwärts (Alt+Rechts)', 'Up one level': 'Eine Ebene höher',
  Refresh: 'Aktualisieren', 'Refresh (F5)': 'Aktualisieren (F5)', Properties: 'Eigenschaften', Delete: 'Löschen',
  'Delete (Del)': 'Löschen (Entf)', View: 'Ansicht', 'View mode': 'Ansichtsmodus', 'Large icons': 'Große Symbole',
  'Small icons': 'Kleine Symbole', List: 'Liste', Details: 'Details', Location: 'Ort', 'Console tree': 'Konsolenstruktur',
  Items: 'Elemente', Information: 'Information', 'Close the output view': 'Ausgabe schließen', Close: 'Schließen',
  'Connecting…': 'Verbinden…', 'Working…': 'In Arbeit…', OK: 'OK', Cancel: 'Abbrechen', Yes: 'Ja', No: 'Nein',
  Open: 'Öffnen', Save: 'Speichern', 'Next >': 'Weiter >', '< Back': '< Zurück', Finish: 'Fertig stellen',
  Apply: 'Übernehmen', Help: 'Hilfe', 'New name': 'Neuer Name',
  'Event history': 'Ereignisverlauf', 'Audit trail': 'Änderungsprotokoll', Journal: 'Journal',
  'Server events and changes': 'Serverereignisse und Änderungen', Time: 'Zeit', Server: 'Server', Event: 'Ereignis',
  Text: 'Text', Login: 'Anmeldung', Action: 'Aktion', Object: 'Objekt', 'Old value': 'Alter Wert', 'New value': 'Neuer Wert',
  Filter: 'Filter', 'All servers': 'Alle Server', 'Export as CSV': 'Als CSV exportieren',
  'No server events in this session yet.': 'In dieser Sitzung noch keine Serverereignisse.',
  'No changes recorded yet.': 'Noch keine Änderungen aufgezeichnet.',
  'Nothing matches the filter.': 'Nichts passt zum Filter.',
  '{0} of {1} events': '{0} von {1} Ereignissen', '{0} of {1} changes': '{0} von {1} Änderungen',
  '{0} item': '{0} Element', '{0} items': '{0} Elemente', '{0} new events': '{0} neue Ereignisse',
  'Close the journal': 'Journal schließen', File: 'Datei', 'Import server list...': 'Serverliste importieren...',
  'Output view': 'Ausgabeansicht',
  'Search the connected servers': 'Die verbundenen Server durchsuchen',
  'Search users, configurations… (Ctrl+K)': 'Benutzer, Konfigurationen… (Strg+K)',
  'Search results': 'Suchergebnisse', '{0} found': '{0} gefunden',
  'This console has nothing to search.': 'Diese Konsole hat nichts zu durchsuchen.',
  'Nothing found for "{0}" on the connected servers.': 'Auf den verbundenen Servern nichts zu "{0}" gefunden.',
};

let language = 'en';

export function setLanguage(lang) {
  language = lang === 'de' ? 'de' : 'en';
  document.documentElement.lang = language;
}

// The text in the console's language; "{0}", "{1}" are replaced by `values`.
export function t(text, ...values) {
  const translated = (language === 'de' && GERMAN[text]) || text;
  return translated.replace(/\{(\d)\}/g, (_, i) => String(values[Number(i)]));
}

// Translates the page's own texts under `root`: labels, titles, placeholders and text
// nodes that are whole entries of the table.
export function translateStatic(root = document.body) {
  if (language === 'en') return;
  for (const node of root.querySelectorAll('[aria-label], [title], [placeholder]')) {
    for (const attribute of ['aria-label', 'title', 'placeholder']) {
      const value = node.getAttribute(attribute);
      if (value && GERMAN[value]) node.setAttribute(attribute, GERMAN[value]);
    }
  }
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.nodeValue.trim();
    if (text && GERMAN[text]) node.nodeValue = node.nodeValue.replace(text, GERMAN[text]);
  }
}
