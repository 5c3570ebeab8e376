package com.nuvix.io;

/**
 * One viewing or recording reservation of the handset's television: its kind, the
 * broadcast category (1 terrestrial analogue, 2 cable, 3 terrestrial digital) and channel,
 * start and end as local times "YYYYMMDDhhmm", a title and a station. Made by
 * TelevisionConnection.createReserveData or read back with getReserveData.
 */
public interface TelevisionReserveData {
    /** The reservation's place in the handset's list, from 1; 0 before it was added. */
    int getNumber();

    int getType();

    void setType(int type);

    int getCategory();

    void setCategory(int category);

    int getChannel();

    void setChannel(int channel);

    String getStartTime();

    /** Twelve digits "YYYYMMDDhhmm". */
    void setStartTime(String time);

    String getEndTime();

    /** Twelve digits "YYYYMMDDhhmm". */
    void setEndTime(String time);

    String getTitle();

    void setTitle(String title);

    String getStation();

    void setStation(String station);
}
