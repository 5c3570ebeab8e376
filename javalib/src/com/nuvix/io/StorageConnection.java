package com.nuvix.io;

import java.io.IOException;
import java.util.Enumeration;

import javax.microedition.io.StreamConnection;

/**
 * A file or folder of the handset's data folders, opened with Connector.open("file://"
 * + path): "/ms/..." names the handset storage, "/mc/..." the memory card, and a path
 * that ends with "/" names a folder. Operations that change the storage need a
 * connection opened for writing; reading needs one opened for reading.
 */
public interface StorageConnection extends StreamConnection {
    /** Type codes of getType. */
    int TYPE_FOLDER = 0;
    int TYPE_OTHER = 17;
    int TYPE_APPLICATION = 25;

    /** Keys of getApplicationDescription. */
    int APP_NAME = 1;
    int APP_VENDOR = 2;
    int APP_VERSION = 3;
    int APP_DESCRIPTION = 4;
    int APP_CATEGORY = 5;

    /** The handset path of the connection. */
    String getPath();

    /** Whether the path names an existing file (or, ending with "/", folder). */
    boolean exists() throws IOException;

    /** The type code of the entry; IOException when there is none. */
    int getType() throws IOException;

    /** The size of the file in bytes (0 for a folder); -1 when there is no such entry. */
    long length() throws IOException;

    /** Whether the file is copyrighted (protected); IOException when there is no such entry. */
    boolean isCopyrighted() throws IOException;

    /** Creates the folder name in this folder. */
    void createFolder(String name) throws IOException;

    /** Creates the empty file name in this folder. */
    void createFile(String name) throws IOException;

    /** Gives the entry a new name in its folder. */
    void rename(String newName) throws IOException;

    /** Deletes the file, or the folder with all it holds. */
    void delete() throws IOException;

    /** The names in this folder (Strings in byte order; folders end with "/"). */
    Enumeration list() throws IOException;

    /** The file, for reading at any position; copyrighted files too when allowProtected. */
    InputRandomAccess openInputRandomAccess(boolean allowProtected) throws IOException;

    /** The file, for writing at any position. */
    RandomAccess openRandomAccess() throws IOException;

    /** The container version of a copyrighted file (0 to 255). */
    int getCopyrightedVersion() throws IOException;

    /** The content type of a copyrighted file, or null. */
    String getCopyrightedContentType() throws IOException;

    /** A header of a copyrighted file, or null when it has none of that name. */
    String getCopyrightedHeader(String name) throws IOException;

    /** An attribute (APP_NAME...) of the stored application at this path (ending in .jav), or null. */
    String getApplicationDescription(int key) throws IOException;
}
