"""Writes time_zone_data.cpp: the 320 zones of the handset's time-zone table, in table
order, with the rules of 2003 taken from the host's zoneinfo (the raw offset, and for a
zone with daylight saving its amount, start and end as month, day, day of week and
minutes). The Java aliases (PST, JST, ...) take the zone they stand for; a few rows are
fixed by hand where the handset's data is known to differ from zoneinfo. Day and day of
week follow SimpleTimeZone: (d, -w) the first weekday w on or after day d, (-1, w) the
last one of the month, (d, 0) day d itself. Times are wall-clock minutes before the
change, except for the European rule, whose changes at 01:00 UTC are kept in UTC.
Usage: time_zone_table_gen.py OUTPUT.cpp"""
import calendar
import datetime as dt
import sys
import zoneinfo

IDS = """
GMT
UTC
America/Adak
America/Anchorage
AST
America/Vancouver
America/Tijuana
America/Los_Angeles
PST
America/Dawson_Creek
America/Phoenix
PNT
America/Edmonton
America/Mazatlan
America/Denver
MST
America/Belize
America/Regina
America/Guatemala
America/Tegucigalpa
America/El_Salvador
America/Costa_Rica
America/Winnipeg
America/Mexico_City
America/Chicago
CST
America/Porto_Acre
America/Bogota
America/Guayaquil
America/Jamaica
America/Cayman
America/Managua
America/Panama
America/Lima
America/Indianapolis
IET
America/Nassau
America/Montreal
America/Havana
America/Port-au-Prince
America/Grand_Turk
America/New_York
EST
America/Antigua
America/Anguilla
America/Curacao
America/Aruba
America/Barbados
America/La_Paz
America/Manaus
America/Dominica
America/Santo_Domingo
America/Grenada
America/Guadeloupe
America/Guyana
America/St_Kitts
America/St_Lucia
America/Martinique
America/Montserrat
America/Puerto_Rico
PRT
America/Port_of_Spain
America/St_Vincent
America/Tortola
America/St_Thomas
America/Caracas
America/Cuiaba
America/Halifax
America/Thule
America/Asuncion
America/Santiago
America/St_Johns
CNT
America/Fortaleza
America/Cayenne
America/Paramaribo
America/Montevideo
America/Buenos_Aires
AGT
America/Godthab
America/Miquelon
America/Sao_Paulo
BET
America/Noronha
America/Scoresbysund
Antarctica/Palmer
Antarctica/Mawson
Antarctica/Casey
Antarctica/DumontDUrville
Antarctica/McMurdo
Australia/Perth
Australia/Darwin
ACT
Australia/Adelaide
Australia/Brisbane
Australia/Sydney
AET
Australia/Lord_Howe
Atlantic/Bermuda
Atlantic/Stanley
Atlantic/South_Georgia
Atlantic/Jan_Mayen
Atlantic/Cape_Verde
Atlantic/Azores
Atlantic/Reykjavik
Atlantic/Faeroe
Atlantic/Canary
Africa/Ouagadougou
Africa/Abidjan
Africa/Accra
Africa/Banjul
Africa/Conakry
Africa/Bissau
Africa/Monrovia
Africa/Casablanca
Africa/Timbuktu
Africa/Nouakchott
Atlantic/St_Helena
Africa/Freetown
Africa/Dakar
Africa/Sao_Tome
Africa/Lome
Africa/Luanda
Africa/Porto-Novo
Africa/Bangui
Africa/Kinshasa
Africa/Douala
Africa/Libreville
Africa/Malabo
Africa/Niamey
Africa/Lagos
Africa/Ndjamena
Africa/Tunis
Africa/Algiers
Africa/Tripoli
Africa/Windhoek
Africa/Bujumbura
Africa/Gaborone
Africa/Lubumbashi
Africa/Maseru
Africa/Blantyre
Africa/Maputo
Africa/Kigali
Africa/Khartoum
Africa/Mbabane
Africa/Lusaka
Africa/Harare
CAT
Africa/Johannesburg
Africa/Cairo
ART
Africa/Djibouti
Africa/Asmera
Africa/Addis_Ababa
EAT
Africa/Nairobi
Africa/Mogadishu
Africa/Dar_es_Salaam
Africa/Kampala
Europe/Dublin
Europe/Lisbon
Europe/London
Europe/Andorra
Europe/Tirane
Europe/Vienna
Europe/Brussels
Europe/Zurich
Europe/Prague
Europe/Berlin
Europe/Copenhagen
Europe/Madrid
Europe/Gibraltar
Europe/Budapest
Europe/Rome
Europe/Vaduz
Europe/Luxembourg
Europe/Monaco
Europe/Malta
Europe/Amsterdam
Europe/Oslo
Europe/Warsaw
Europe/Stockholm
Europe/Belgrade
Europe/Paris
ECT
Europe/Sofia
Europe/Minsk
Europe/Tallinn
Europe/Helsinki
Europe/Athens
Europe/Vilnius
Europe/Riga
Europe/Chisinau
Europe/Bucharest
Europe/Kaliningrad
Europe/Kiev
Europe/Istanbul
EET
Europe/Simferopol
Europe/Moscow
Europe/Samara
Asia/Nicosia
Asia/Jerusalem
Asia/Amman
Asia/Beirut
Asia/Damascus
Asia/Bahrain
Asia/Kuwait
Asia/Qatar
Asia/Aden
Asia/Riyadh
Asia/Baghdad
Asia/Tehran
MET
Asia/Dubai
Asia/Muscat
Asia/Yerevan
NET
Asia/Baku
Asia/Aqtau
Asia/Kabul
Asia/Tbilisi
Asia/Dushanbe
Asia/Ashkhabad
Asia/Tashkent
Asia/Karachi
PLT
Asia/Bishkek
Asia/Aqtobe
Asia/Yekaterinburg
Asia/Calcutta
IST
Asia/Katmandu
Asia/Thimbu
Asia/Colombo
Asia/Dacca
BST
Asia/Alma-Ata
Asia/Novosibirsk
Asia/Rangoon
Asia/Jakarta
Asia/Phnom_Penh
Asia/Vientiane
Asia/Saigon
VST
Asia/Bangkok
Asia/Krasnoyarsk
Asia/Brunei
Asia/Hong_Kong
Asia/Ujung_Pandang
Asia/Ishigaki
Asia/Macao
Asia/Kuala_Lumpur
Asia/Manila
Asia/Singapore
Asia/Taipei
Asia/Shanghai
CTT
Asia/Ulan_Bator
Asia/Irkutsk
Asia/Jayapura
Asia/Pyongyang
Asia/Seoul
Asia/Tokyo
JST
Asia/Yakutsk
Asia/Vladivostok
Asia/Magadan
Asia/Kamchatka
Asia/Anadyr
Indian/Comoro
Indian/Antananarivo
Indian/Mayotte
Indian/Mauritius
Indian/Reunion
Indian/Mahe
Indian/Kerguelen
Indian/Chagos
Indian/Maldives
Indian/Cocos
Indian/Christmas
Pacific/Palau
Pacific/Truk
Pacific/Guam
Pacific/Saipan
Pacific/Port_Moresby
Pacific/Ponape
Pacific/Efate
Pacific/Guadalcanal
SST
Pacific/Noumea
Pacific/Niue
Pacific/Apia
MIT
Pacific/Pago_Pago
Pacific/Tahiti
Pacific/Fakaofo
Pacific/Honolulu
HST
Pacific/Rarotonga
Pacific/Marquesas
Pacific/Gambier
Pacific/Pitcairn
Pacific/Galapagos
Pacific/Easter
Pacific/Norfolk
Pacific/Kosrae
Pacific/Tarawa
Pacific/Majuro
Pacific/Nauru
Pacific/Funafuti
Pacific/Wake
Pacific/Wallis
Pacific/Fiji
Pacific/Auckland
NST
Pacific/Chatham
Pacific/Enderbury
Pacific/Tongatapu
Pacific/Kiritimati
""".split()

ALIASES = {
    "AST": "America/Anchorage", "PST": "America/Los_Angeles", "PNT": "America/Phoenix", "MST": "America/Denver",
    "CST": "America/Chicago", "IET": "America/Indiana/Indianapolis", "EST": "America/New_York",
    "PRT": "America/Puerto_Rico", "CNT": "America/St_Johns", "AGT": "America/Argentina/Buenos_Aires",
    "BET": "America/Sao_Paulo", "ACT": "Australia/Darwin", "AET": "Australia/Sydney", "CAT": "Africa/Harare",
    "ART": "Africa/Cairo", "EAT": "Africa/Addis_Ababa", "ECT": "Europe/Paris", "EET": "Europe/Istanbul",
    "MET": "Asia/Tehran", "NET": "Asia/Yerevan", "PLT": "Asia/Karachi", "IST": "Asia/Kolkata", "BST": "Asia/Dhaka",
    "VST": "Asia/Ho_Chi_Minh", "CTT": "Asia/Shanghai", "JST": "Asia/Tokyo", "SST": "Pacific/Guadalcanal",
    "MIT": "Pacific/Apia", "HST": "Pacific/Honolulu", "NST": "Pacific/Auckland", "GMT": "Etc/GMT", "UTC": "Etc/UTC",
    "Asia/Alma-Ata": "Asia/Almaty",
}
# raw minutes, then (save, start month, day, dow, time, end month, day, dow, time) or None.
FIXED = {
    "Asia/Ishigaki": (480, None),
    "Asia/Tehran": (210, (60, 2, 21, 0, 0, 8, 23, 0, 0)),
    "MET": (210, (60, 2, 21, 0, 0, 8, 23, 0, 0)),
}
YEAR = 2003


def java_weekday(date):
    return (date.weekday() + 1) % 7 + 1  # Sunday 1 .. Saturday 7


def transitions(zone):
    """(utc instant, offset before, offset after, dst after) of each change in YEAR."""
    out = []
    t = dt.datetime(YEAR, 1, 1, tzinfo=dt.timezone.utc)
    end = dt.datetime(YEAR + 1, 1, 1, tzinfo=dt.timezone.utc)
    step = dt.timedelta(hours=6)
    before = t.astimezone(zone).utcoffset()
    while t < end:
        n = t + step
        after = n.astimezone(zone).utcoffset()
        if after != before:
            lo, hi = t, n
            while hi - lo > dt.timedelta(minutes=1):
                mid = lo + (hi - lo) / 2
                if mid.astimezone(zone).utcoffset() == before:
                    lo = mid
                else:
                    hi = mid
            out.append((hi, before, after, hi.astimezone(zone).dst()))
            before = after
        t = n
    return out


def day_rule(local):
    w = java_weekday(local)
    last = calendar.monthrange(local.year, local.month)[1]
    if local.day + 7 > last:
        return -1, w
    return (local.day - 1) // 7 * 7 + 1, -w


def rule_of(instant, offset_before):
    local = instant + offset_before
    if instant.hour == 1 and instant.minute == 0 and instant.weekday() == 6 and instant.month in (3, 10) \
            and instant.day + 7 > calendar.monthrange(instant.year, instant.month)[1]:
        minutes = 60  # the European rule, in UTC
    else:
        minutes = local.hour * 60 + local.minute
    day, dow = day_rule(local)
    return local.month - 1, day, dow, minutes


def row(name):
    if name in FIXED:
        return FIXED[name]
    zone = zoneinfo.ZoneInfo(ALIASES.get(name, name))
    mid = dt.datetime(YEAR, 1, 15, tzinfo=dt.timezone.utc).astimezone(zone)
    raw = mid.utcoffset() - mid.dst()
    changes = transitions(zone)
    starts = [c for c in changes if c[3] > dt.timedelta(0)]
    ends = [c for c in changes if c[3] == dt.timedelta(0)]
    if not starts or not ends:
        return int(raw.total_seconds() // 60), None
    start, end = starts[0], ends[0]
    raw = start[1]
    save = int((start[2] - start[1]).total_seconds() // 60)
    sm, sd, sw, st = rule_of(start[0], start[1])
    em, ed, ew, et = rule_of(end[0], end[1])
    return int(raw.total_seconds() // 60), (save, sm, sd, sw, st, em, ed, ew, et)


def field(value, bits):
    return value & ((1 << bits) - 1)


def main():
    assert len(IDS) == 320, len(IDS)
    id_bytes = []
    words = []
    for name in IDS:
        offset = len(id_bytes)
        id_bytes.append(len(name))
        id_bytes.extend(name.encode("ascii"))
        raw, dst = row(name)
        w0 = field(offset, 16) | field(raw, 16) << 16
        w1 = w2 = 0
        if dst:
            save, sm, sd, sw, st, em, ed, ew, et = dst
            w1 = field(st, 11) | field(et, 11) << 11 | field(save, 6) << 22 | field(sm, 4) << 28
            w2 = field(sd, 6) | field(sw, 4) << 6 | field(em, 4) << 10 | field(ed, 6) << 14 | field(ew, 4) << 20
        words.append((w0, w1, w2, name, raw, dst))
    id_bytes.append(0)
    with open(sys.argv[1], "w") as out:
        out.write("// Generated by gen/time_zone_table_gen.py from the rules of %d; do not edit.\n" % YEAR)
        out.write('#include "device/javautil/time_zone_table.h"\n\n')
        out.write("const std::uint8_t kTimeZoneIds[%d] = {\n" % len(id_bytes))
        for i in range(0, len(id_bytes), 16):
            out.write("    " + ", ".join(str(b) for b in id_bytes[i:i + 16]) + ",\n")
        out.write("};\n\nconst std::uint32_t kTimeZoneRows[kTimeZoneCount][3] = {\n")
        for w0, w1, w2, name, raw, dst in words:
            out.write("    {0x%08X, 0x%08X, 0x%08X},  // %s %d %s\n" % (w0, w1, w2, name, raw, dst or ""))
        out.write("};\n")


main()
