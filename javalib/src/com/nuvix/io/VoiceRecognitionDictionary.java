package com.nuvix.io;

import java.util.Vector;

/** The words a recognition chooses from, each with the id its candidates report. */
public class VoiceRecognitionDictionary {
    private final Vector elements = new Vector();

    public VoiceRecognitionDictionary() {
    }

    /** Adds a word; ids are 0 to 9999. */
    public void addWord(int id, String word) {
        if (word == null) {
            throw new NullPointerException();
        }
        if (id < 0 || id > 9999 || word.length() == 0) {
            throw new IllegalArgumentException();
        }
        elements.addElement(new DictionaryElement(id, word));
    }

    public int size() {
        return elements.size();
    }

    public void removeAll() {
        elements.removeAllElements();
    }

    /** The grammar the device takes: "id:word id:word END". */
    String toGrammar() {
        StringBuffer text = new StringBuffer();
        for (int i = 0; i < elements.size(); i++) {
            DictionaryElement e = (DictionaryElement) elements.elementAt(i);
            text.append(e.id).append(':').append(e.word).append(' ');
        }
        return text.append("END").toString();
    }

    static final class DictionaryElement {
        final int id;
        final String word;

        DictionaryElement(int id, String word) {
            this.id = id;
            this.word = word;
        }
    }
}
