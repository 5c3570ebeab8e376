package jp.co.dovra.cldc.nxcl12.io.j2me.television;

import com.nuvix.io.TelevisionReserveData;

/** The reservation as the television natives read and fill it, field by field. */
public class TelevisionReserveDataImpl implements TelevisionReserveData {
    int _number;
    int _type;
    int _category;
    int _channel;
    String _startTime;
    String _endTime;
    String _title;
    String _station;

    public synchronized int getNumber() {
        return _number;
    }

    public synchronized int getType() {
        return _type;
    }

    public synchronized void setType(int type) {
        _type = type;
    }

    public synchronized int getCategory() {
        return _category;
    }

    public synchronized void setCategory(int category) {
        _category = category;
    }

    public synchronized int getChannel() {
        return _channel;
    }

    public synchronized void setChannel(int channel) {
        _channel = channel;
    }

    public synchronized String getStartTime() {
        return _startTime;
    }

    public synchronized void setStartTime(String time) {
        _startTime = time;
    }

    public synchronized String getEndTime() {
        return _endTime;
    }

    public synchronized void setEndTime(String time) {
        _endTime = time;
    }

    public synchronized String getTitle() {
        return _title;
    }

    public synchronized void setTitle(String title) {
        _title = title;
    }

    public synchronized String getStation() {
        return _station;
    }

    public synchronized void setStation(String station) {
        _station = station;
    }
}
