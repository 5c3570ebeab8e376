package com.quor.opgl;

import javax.microedition.lcdui.Graphics;

/**
 * OpenGL ES 1.1 for applications that declare MIDqlet-OPGL: Y. One instance binds an
 * lcdui Graphics as the render target between bind and release; the gl methods pass
 * their arguments to the OpenGL ES library unchanged.
 */
public final class OpglGraphics {
    public static final int GL_DEPTH_BUFFER_BIT = 0x00000100;
    public static final int GL_STENCIL_BUFFER_BIT = 0x00000400;
    public static final int GL_COLOR_BUFFER_BIT = 0x00004000;
    public static final int GL_FALSE = 0;
    public static final int GL_TRUE = 1;
    public static final int GL_POINTS = 0x0000;
    public static final int GL_LINES = 0x0001;
    public static final int GL_LINE_LOOP = 0x0002;
    public static final int GL_LINE_STRIP = 0x0003;
    public static final int GL_TRIANGLES = 0x0004;
    public static final int GL_TRIANGLE_STRIP = 0x0005;
    public static final int GL_TRIANGLE_FAN = 0x0006;
    public static final int GL_NEVER = 0x0200;
    public static final int GL_LESS = 0x0201;
    public static final int GL_EQUAL = 0x0202;
    public static final int GL_LEQUAL = 0x0203;
    public static final int GL_GREATER = 0x0204;
    public static final int GL_NOTEQUAL = 0x0205;
    public static final int GL_GEQUAL = 0x0206;
    public static final int GL_ALWAYS = 0x0207;
    public static final int GL_ZERO = 0;
    public static final int GL_ONE = 1;
    public static final int GL_SRC_COLOR = 0x0300;
    public static final int GL_ONE_MINUS_SRC_COLOR = 0x0301;
    public static final int GL_SRC_ALPHA = 0x0302;
    public static final int GL_ONE_MINUS_SRC_ALPHA = 0x0303;
    public static final int GL_DST_ALPHA = 0x0304;
    public static final int GL_ONE_MINUS_DST_ALPHA = 0x0305;
    public static final int GL_DST_COLOR = 0x0306;
    public static final int GL_ONE_MINUS_DST_COLOR = 0x0307;
    public static final int GL_SRC_ALPHA_SATURATE = 0x0308;
    public static final int GL_CLIP_PLANE0 = 0x3000;
    public static final int GL_CLIP_PLANE1 = 0x3001;
    public static final int GL_CLIP_PLANE2 = 0x3002;
    public static final int GL_CLIP_PLANE3 = 0x3003;
    public static final int GL_CLIP_PLANE4 = 0x3004;
    public static final int GL_CLIP_PLANE5 = 0x3005;
    public static final int GL_FRONT = 0x0404;
    public static final int GL_BACK = 0x0405;
    public static final int GL_FRONT_AND_BACK = 0x0408;
    public static final int GL_FOG = 0x0B60;
    public static final int GL_LIGHTING = 0x0B50;
    public static final int GL_TEXTURE_2D = 0x0DE1;
    public static final int GL_CULL_FACE = 0x0B44;
    public static final int GL_ALPHA_TEST = 0x0BC0;
    public static final int GL_BLEND = 0x0BE2;
    public static final int GL_COLOR_LOGIC_OP = 0x0BF2;
    public static final int GL_DITHER = 0x0BD0;
    public static final int GL_STENCIL_TEST = 0x0B90;
    public static final int GL_DEPTH_TEST = 0x0B71;
    public static final int GL_POINT_SMOOTH = 0x0B10;
    public static final int GL_LINE_SMOOTH = 0x0B20;
    public static final int GL_SCISSOR_TEST = 0x0C11;
    public static final int GL_COLOR_MATERIAL = 0x0B57;
    public static final int GL_NORMALIZE = 0x0BA1;
    public static final int GL_RESCALE_NORMAL = 0x803A;
    public static final int GL_VERTEX_ARRAY = 0x8074;
    public static final int GL_NORMAL_ARRAY = 0x8075;
    public static final int GL_COLOR_ARRAY = 0x8076;
    public static final int GL_TEXTURE_COORD_ARRAY = 0x8078;
    public static final int GL_MULTISAMPLE = 0x809D;
    public static final int GL_SAMPLE_ALPHA_TO_COVERAGE = 0x809E;
    public static final int GL_SAMPLE_ALPHA_TO_ONE = 0x809F;
    public static final int GL_SAMPLE_COVERAGE = 0x80A0;
    public static final int GL_NO_ERROR = 0;
    public static final int GL_INVALID_ENUM = 0x0500;
    public static final int GL_INVALID_VALUE = 0x0501;
    public static final int GL_INVALID_OPERATION = 0x0502;
    public static final int GL_STACK_OVERFLOW = 0x0503;
    public static final int GL_STACK_UNDERFLOW = 0x0504;
    public static final int GL_OUT_OF_MEMORY = 0x0505;
    public static final int GL_EXP = 0x0800;
    public static final int GL_EXP2 = 0x0801;
    public static final int GL_FOG_DENSITY = 0x0B62;
    public static final int GL_FOG_START = 0x0B63;
    public static final int GL_FOG_END = 0x0B64;
    public static final int GL_FOG_MODE = 0x0B65;
    public static final int GL_FOG_COLOR = 0x0B66;
    public static final int GL_CW = 0x0900;
    public static final int GL_CCW = 0x0901;
    public static final int GL_CURRENT_COLOR = 0x0B00;
    public static final int GL_CURRENT_NORMAL = 0x0B02;
    public static final int GL_CURRENT_TEXTURE_COORDS = 0x0B03;
    public static final int GL_POINT_SIZE = 0x0B11;
    public static final int GL_POINT_SIZE_MIN = 0x8126;
    public static final int GL_POINT_SIZE_MAX = 0x8127;
    public static final int GL_POINT_FADE_THRESHOLD_SIZE = 0x8128;
    public static final int GL_POINT_DISTANCE_ATTENUATION = 0x8129;
    public static final int GL_SMOOTH_POINT_SIZE_RANGE = 0x0B12;
    public static final int GL_LINE_WIDTH = 0x0B21;
    public static final int GL_SMOOTH_LINE_WIDTH_RANGE = 0x0B22;
    public static final int GL_ALIASED_POINT_SIZE_RANGE = 0x846D;
    public static final int GL_ALIASED_LINE_WIDTH_RANGE = 0x846E;
    public static final int GL_CULL_FACE_MODE = 0x0B45;
    public static final int GL_FRONT_FACE = 0x0B46;
    public static final int GL_SHADE_MODEL = 0x0B54;
    public static final int GL_DEPTH_RANGE = 0x0B70;
    public static final int GL_DEPTH_WRITEMASK = 0x0B72;
    public static final int GL_DEPTH_CLEAR_VALUE = 0x0B73;
    public static final int GL_DEPTH_FUNC = 0x0B74;
    public static final int GL_STENCIL_CLEAR_VALUE = 0x0B91;
    public static final int GL_STENCIL_FUNC = 0x0B92;
    public static final int GL_STENCIL_VALUE_MASK = 0x0B93;
    public static final int GL_STENCIL_FAIL = 0x0B94;
    public static final int GL_STENCIL_PASS_DEPTH_FAIL = 0x0B95;
    public static final int GL_STENCIL_PASS_DEPTH_PASS = 0x0B96;
    public static final int GL_STENCIL_REF = 0x0B97;
    public static final int GL_STENCIL_WRITEMASK = 0x0B98;
    public static final int GL_MATRIX_MODE = 0x0BA0;
    public static final int GL_VIEWPORT = 0x0BA2;
    public static final int GL_MODELVIEW_STACK_DEPTH = 0x0BA3;
    public static final int GL_PROJECTION_STACK_DEPTH = 0x0BA4;
    public static final int GL_TEXTURE_STACK_DEPTH = 0x0BA5;
    public static final int GL_MODELVIEW_MATRIX = 0x0BA6;
    public static final int GL_PROJECTION_MATRIX = 0x0BA7;
    public static final int GL_TEXTURE_MATRIX = 0x0BA8;
    public static final int GL_ALPHA_TEST_FUNC = 0x0BC1;
    public static final int GL_ALPHA_TEST_REF = 0x0BC2;
    public static final int GL_BLEND_DST = 0x0BE0;
    public static final int GL_BLEND_SRC = 0x0BE1;
    public static final int GL_LOGIC_OP_MODE = 0x0BF0;
    public static final int GL_SCISSOR_BOX = 0x0C10;
    public static final int GL_COLOR_CLEAR_VALUE = 0x0C22;
    public static final int GL_COLOR_WRITEMASK = 0x0C23;
    public static final int GL_MAX_LIGHTS = 0x0D31;
    public static final int GL_MAX_CLIP_PLANES = 0x0D32;
    public static final int GL_MAX_TEXTURE_SIZE = 0x0D33;
    public static final int GL_MAX_MODELVIEW_STACK_DEPTH = 0x0D36;
    public static final int GL_MAX_PROJECTION_STACK_DEPTH = 0x0D38;
    public static final int GL_MAX_TEXTURE_STACK_DEPTH = 0x0D39;
    public static final int GL_MAX_VIEWPORT_DIMS = 0x0D3A;
    public static final int GL_MAX_TEXTURE_UNITS = 0x84E2;
    public static final int GL_SUBPIXEL_BITS = 0x0D50;
    public static final int GL_RED_BITS = 0x0D52;
    public static final int GL_GREEN_BITS = 0x0D53;
    public static final int GL_BLUE_BITS = 0x0D54;
    public static final int GL_ALPHA_BITS = 0x0D55;
    public static final int GL_DEPTH_BITS = 0x0D56;
    public static final int GL_STENCIL_BITS = 0x0D57;
    public static final int GL_POLYGON_OFFSET_UNITS = 0x2A00;
    public static final int GL_POLYGON_OFFSET_FILL = 0x8037;
    public static final int GL_POLYGON_OFFSET_FACTOR = 0x8038;
    public static final int GL_TEXTURE_BINDING_2D = 0x8069;
    public static final int GL_VERTEX_ARRAY_SIZE = 0x807A;
    public static final int GL_VERTEX_ARRAY_TYPE = 0x807B;
    public static final int GL_VERTEX_ARRAY_STRIDE = 0x807C;
    public static final int GL_NORMAL_ARRAY_TYPE = 0x807E;
    public static final int GL_NORMAL_ARRAY_STRIDE = 0x807F;
    public static final int GL_COLOR_ARRAY_SIZE = 0x8081;
    public static final int GL_COLOR_ARRAY_TYPE = 0x8082;
    public static final int GL_COLOR_ARRAY_STRIDE = 0x8083;
    public static final int GL_TEXTURE_COORD_ARRAY_SIZE = 0x8088;
    public static final int GL_TEXTURE_COORD_ARRAY_TYPE = 0x8089;
    public static final int GL_TEXTURE_COORD_ARRAY_STRIDE = 0x808A;
    public static final int GL_VERTEX_ARRAY_POINTER = 0x808E;
    public static final int GL_NORMAL_ARRAY_POINTER = 0x808F;
    public static final int GL_COLOR_ARRAY_POINTER = 0x8090;
    public static final int GL_TEXTURE_COORD_ARRAY_POINTER = 0x8092;
    public static final int GL_SAMPLE_BUFFERS = 0x80A8;
    public static final int GL_SAMPLES = 0x80A9;
    public static final int GL_SAMPLE_COVERAGE_VALUE = 0x80AA;
    public static final int GL_SAMPLE_COVERAGE_INVERT = 0x80AB;
    public static final int GL_NUM_COMPRESSED_TEXTURE_FORMATS = 0x86A2;
    public static final int GL_COMPRESSED_TEXTURE_FORMATS = 0x86A3;
    public static final int GL_DONT_CARE = 0x1100;
    public static final int GL_FASTEST = 0x1101;
    public static final int GL_NICEST = 0x1102;
    public static final int GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
    public static final int GL_POINT_SMOOTH_HINT = 0x0C51;
    public static final int GL_LINE_SMOOTH_HINT = 0x0C52;
    public static final int GL_FOG_HINT = 0x0C54;
    public static final int GL_GENERATE_MIPMAP_HINT = 0x8192;
    public static final int GL_LIGHT_MODEL_AMBIENT = 0x0B53;
    public static final int GL_LIGHT_MODEL_TWO_SIDE = 0x0B52;
    public static final int GL_AMBIENT = 0x1200;
    public static final int GL_DIFFUSE = 0x1201;
    public static final int GL_SPECULAR = 0x1202;
    public static final int GL_POSITION = 0x1203;
    public static final int GL_SPOT_DIRECTION = 0x1204;
    public static final int GL_SPOT_EXPONENT = 0x1205;
    public static final int GL_SPOT_CUTOFF = 0x1206;
    public static final int GL_CONSTANT_ATTENUATION = 0x1207;
    public static final int GL_LINEAR_ATTENUATION = 0x1208;
    public static final int GL_QUADRATIC_ATTENUATION = 0x1209;
    public static final int GL_BYTE = 0x1400;
    public static final int GL_UNSIGNED_BYTE = 0x1401;
    public static final int GL_SHORT = 0x1402;
    public static final int GL_UNSIGNED_SHORT = 0x1403;
    public static final int GL_FLOAT = 0x1406;
    public static final int GL_FIXED = 0x140C;
    public static final int GL_CLEAR = 0x1500;
    public static final int GL_AND = 0x1501;
    public static final int GL_AND_REVERSE = 0x1502;
    public static final int GL_COPY = 0x1503;
    public static final int GL_AND_INVERTED = 0x1504;
    public static final int GL_NOOP = 0x1505;
    public static final int GL_XOR = 0x1506;
    public static final int GL_OR = 0x1507;
    public static final int GL_NOR = 0x1508;
    public static final int GL_EQUIV = 0x1509;
    public static final int GL_INVERT = 0x150A;
    public static final int GL_OR_REVERSE = 0x150B;
    public static final int GL_COPY_INVERTED = 0x150C;
    public static final int GL_OR_INVERTED = 0x150D;
    public static final int GL_NAND = 0x150E;
    public static final int GL_SET = 0x150F;
    public static final int GL_EMISSION = 0x1600;
    public static final int GL_SHININESS = 0x1601;
    public static final int GL_AMBIENT_AND_DIFFUSE = 0x1602;
    public static final int GL_MODELVIEW = 0x1700;
    public static final int GL_PROJECTION = 0x1701;
    public static final int GL_TEXTURE = 0x1702;
    public static final int GL_ALPHA = 0x1906;
    public static final int GL_RGB = 0x1907;
    public static final int GL_RGBA = 0x1908;
    public static final int GL_LUMINANCE = 0x1909;
    public static final int GL_LUMINANCE_ALPHA = 0x190A;
    public static final int GL_UNPACK_ALIGNMENT = 0x0CF5;
    public static final int GL_PACK_ALIGNMENT = 0x0D05;
    public static final int GL_UNSIGNED_SHORT_4_4_4_4 = 0x8033;
    public static final int GL_UNSIGNED_SHORT_5_5_5_1 = 0x8034;
    public static final int GL_UNSIGNED_SHORT_5_6_5 = 0x8363;
    public static final int GL_FLAT = 0x1D00;
    public static final int GL_SMOOTH = 0x1D01;
    public static final int GL_KEEP = 0x1E00;
    public static final int GL_REPLACE = 0x1E01;
    public static final int GL_INCR = 0x1E02;
    public static final int GL_DECR = 0x1E03;
    public static final int GL_VENDOR = 0x1F00;
    public static final int GL_RENDERER = 0x1F01;
    public static final int GL_VERSION = 0x1F02;
    public static final int GL_EXTENSIONS = 0x1F03;
    public static final int GL_MODULATE = 0x2100;
    public static final int GL_DECAL = 0x2101;
    public static final int GL_ADD = 0x0104;
    public static final int GL_TEXTURE_ENV_MODE = 0x2200;
    public static final int GL_TEXTURE_ENV_COLOR = 0x2201;
    public static final int GL_TEXTURE_ENV = 0x2300;
    public static final int GL_NEAREST = 0x2600;
    public static final int GL_LINEAR = 0x2601;
    public static final int GL_NEAREST_MIPMAP_NEAREST = 0x2700;
    public static final int GL_LINEAR_MIPMAP_NEAREST = 0x2701;
    public static final int GL_NEAREST_MIPMAP_LINEAR = 0x2702;
    public static final int GL_LINEAR_MIPMAP_LINEAR = 0x2703;
    public static final int GL_TEXTURE_MAG_FILTER = 0x2800;
    public static final int GL_TEXTURE_MIN_FILTER = 0x2801;
    public static final int GL_TEXTURE_WRAP_S = 0x2802;
    public static final int GL_TEXTURE_WRAP_T = 0x2803;
    public static final int GL_GENERATE_MIPMAP = 0x8191;
    public static final int GL_TEXTURE0 = 0x84C0;
    public static final int GL_TEXTURE1 = 0x84C1;
    public static final int GL_TEXTURE2 = 0x84C2;
    public static final int GL_TEXTURE3 = 0x84C3;
    public static final int GL_TEXTURE4 = 0x84C4;
    public static final int GL_TEXTURE5 = 0x84C5;
    public static final int GL_TEXTURE6 = 0x84C6;
    public static final int GL_TEXTURE7 = 0x84C7;
    public static final int GL_TEXTURE8 = 0x84C8;
    public static final int GL_TEXTURE9 = 0x84C9;
    public static final int GL_TEXTURE10 = 0x84CA;
    public static final int GL_TEXTURE11 = 0x84CB;
    public static final int GL_TEXTURE12 = 0x84CC;
    public static final int GL_TEXTURE13 = 0x84CD;
    public static final int GL_TEXTURE14 = 0x84CE;
    public static final int GL_TEXTURE15 = 0x84CF;
    public static final int GL_TEXTURE16 = 0x84D0;
    public static final int GL_TEXTURE17 = 0x84D1;
    public static final int GL_TEXTURE18 = 0x84D2;
    public static final int GL_TEXTURE19 = 0x84D3;
    public static final int GL_TEXTURE20 = 0x84D4;
    public static final int GL_TEXTURE21 = 0x84D5;
    public static final int GL_TEXTURE22 = 0x84D6;
    public static final int GL_TEXTURE23 = 0x84D7;
    public static final int GL_TEXTURE24 = 0x84D8;
    public static final int GL_TEXTURE25 = 0x84D9;
    public static final int GL_TEXTURE26 = 0x84DA;
    public static final int GL_TEXTURE27 = 0x84DB;
    public static final int GL_TEXTURE28 = 0x84DC;
    public static final int GL_TEXTURE29 = 0x84DD;
    public static final int GL_TEXTURE30 = 0x84DE;
    public static final int GL_TEXTURE31 = 0x84DF;
    public static final int GL_ACTIVE_TEXTURE = 0x84E0;
    public static final int GL_CLIENT_ACTIVE_TEXTURE = 0x84E1;
    public static final int GL_REPEAT = 0x2901;
    public static final int GL_CLAMP_TO_EDGE = 0x812F;
    public static final int GL_LIGHT0 = 0x4000;
    public static final int GL_LIGHT1 = 0x4001;
    public static final int GL_LIGHT2 = 0x4002;
    public static final int GL_LIGHT3 = 0x4003;
    public static final int GL_LIGHT4 = 0x4004;
    public static final int GL_LIGHT5 = 0x4005;
    public static final int GL_LIGHT6 = 0x4006;
    public static final int GL_LIGHT7 = 0x4007;
    public static final int GL_ARRAY_BUFFER = 0x8892;
    public static final int GL_ELEMENT_ARRAY_BUFFER = 0x8893;
    public static final int GL_ARRAY_BUFFER_BINDING = 0x8894;
    public static final int GL_ELEMENT_ARRAY_BUFFER_BINDING = 0x8895;
    public static final int GL_VERTEX_ARRAY_BUFFER_BINDING = 0x8896;
    public static final int GL_NORMAL_ARRAY_BUFFER_BINDING = 0x8897;
    public static final int GL_COLOR_ARRAY_BUFFER_BINDING = 0x8898;
    public static final int GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING = 0x889A;
    public static final int GL_STATIC_DRAW = 0x88E4;
    public static final int GL_DYNAMIC_DRAW = 0x88E8;
    public static final int GL_BUFFER_SIZE = 0x8764;
    public static final int GL_BUFFER_USAGE = 0x8765;
    public static final int GL_SUBTRACT = 0x84E7;
    public static final int GL_COMBINE = 0x8570;
    public static final int GL_COMBINE_RGB = 0x8571;
    public static final int GL_COMBINE_ALPHA = 0x8572;
    public static final int GL_RGB_SCALE = 0x8573;
    public static final int GL_ADD_SIGNED = 0x8574;
    public static final int GL_INTERPOLATE = 0x8575;
    public static final int GL_CONSTANT = 0x8576;
    public static final int GL_PRIMARY_COLOR = 0x8577;
    public static final int GL_PREVIOUS = 0x8578;
    public static final int GL_OPERAND0_RGB = 0x8590;
    public static final int GL_OPERAND1_RGB = 0x8591;
    public static final int GL_OPERAND2_RGB = 0x8592;
    public static final int GL_OPERAND0_ALPHA = 0x8598;
    public static final int GL_OPERAND1_ALPHA = 0x8599;
    public static final int GL_OPERAND2_ALPHA = 0x859A;
    public static final int GL_ALPHA_SCALE = 0x0D1C;
    public static final int GL_SRC0_RGB = 0x8580;
    public static final int GL_SRC1_RGB = 0x8581;
    public static final int GL_SRC2_RGB = 0x8582;
    public static final int GL_SRC0_ALPHA = 0x8588;
    public static final int GL_SRC1_ALPHA = 0x8589;
    public static final int GL_SRC2_ALPHA = 0x858A;
    public static final int GL_DOT3_RGB = 0x86AE;
    public static final int GL_DOT3_RGBA = 0x86AF;
    public static final int GL_PALETTE4_RGB8_OES = 0x8B90;
    public static final int GL_PALETTE4_RGBA8_OES = 0x8B91;
    public static final int GL_PALETTE4_R5_G6_B5_OES = 0x8B92;
    public static final int GL_PALETTE4_RGBA4_OES = 0x8B93;
    public static final int GL_PALETTE4_RGB5_A1_OES = 0x8B94;
    public static final int GL_PALETTE8_RGB8_OES = 0x8B95;
    public static final int GL_PALETTE8_RGBA8_OES = 0x8B96;
    public static final int GL_PALETTE8_R5_G6_B5_OES = 0x8B97;
    public static final int GL_PALETTE8_RGBA4_OES = 0x8B98;
    public static final int GL_PALETTE8_RGB5_A1_OES = 0x8B99;
    public static final int GL_POINT_SIZE_ARRAY_OES = 0x8B9C;
    public static final int GL_POINT_SIZE_ARRAY_TYPE_OES = 0x898A;
    public static final int GL_POINT_SIZE_ARRAY_STRIDE_OES = 0x898B;
    public static final int GL_POINT_SIZE_ARRAY_POINTER_OES = 0x898C;
    public static final int GL_POINT_SIZE_ARRAY_BUFFER_BINDING_OES = 0x8B9F;
    public static final int GL_POINT_SPRITE_OES = 0x8861;
    public static final int GL_COORD_REPLACE_OES = 0x8862;
    public static final int GL_IMPLEMENTATION_COLOR_READ_TYPE_OES = 0x8B9A;
    public static final int GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES = 0x8B9B;
    public static final int GL_TEXTURE_CROP_RECT_OES = 0x8B9D;
    public static final int GL_MAX_VERTEX_UNITS_OES = 0x86A4;
    public static final int GL_MAX_PALETTE_MATRICES_OES = 0x8842;
    public static final int GL_MATRIX_PALETTE_OES = 0x8840;
    public static final int GL_MATRIX_INDEX_ARRAY_OES = 0x8844;
    public static final int GL_WEIGHT_ARRAY_OES = 0x86AD;
    public static final int GL_CURRENT_PALETTE_MATRIX_OES = 0x8843;
    public static final int GL_MATRIX_INDEX_ARRAY_SIZE_OES = 0x8846;
    public static final int GL_MATRIX_INDEX_ARRAY_TYPE_OES = 0x8847;
    public static final int GL_MATRIX_INDEX_ARRAY_STRIDE_OES = 0x8848;
    public static final int GL_WEIGHT_ARRAY_SIZE_OES = 0x86AB;
    public static final int GL_WEIGHT_ARRAY_TYPE_OES = 0x86A9;
    public static final int GL_WEIGHT_ARRAY_STRIDE_OES = 0x86AA;
    public static final int GL_WEIGHT_ARRAY_BUFFER_BINDING_OES = 0x889E;
    public static final int GL_MATRIX_INDEX_ARRAY_BUFFER_BINDING_OES = 0x8B9E;
    public static final int GL_MODELVIEW_MATRIX_FLOAT_AS_INT_BITS_OES = 0x898D;
    public static final int GL_PROJECTION_MATRIX_FLOAT_AS_INT_BITS_OES = 0x898E;
    public static final int GL_TEXTURE_MATRIX_FLOAT_AS_INT_BITS_OES = 0x898F;

    private static final boolean supported = nativeGetOpglSupport();
    private static OpglGraphics instance;

    // Read and written by the natives: the bound target and the direct buffers behind
    // the client arrays, kept reachable while OpenGL ES holds their addresses.
    private Graphics target_;
    private Buffer vertexBuffer_;
    private Buffer normalBuffer_;
    private Buffer colorBuffer_;
    private Buffer texCoordBuffer_;
    private Buffer weightBuffer_;
    private Buffer matrixIndexBuffer_;
    private Buffer pointSizeBuffer_;
    // Texture coordinates of units 1 to 7 (unit 0's are in texCoordBuffer_).
    private final Buffer[] texCoordUnitBuffers_ = new Buffer[8];

    private OpglGraphics() {
        if (!supported) {
            throw new IllegalStateException("not OPGL application");
        }
        nativeInitialize();
    }

    public static synchronized OpglGraphics getInstance() {
        if (instance == null) {
            instance = new OpglGraphics();
        }
        return instance;
    }

    public void bind(Object target) {
        if (target == null) {
            throw new NullPointerException("target = null");
        }
        if (!(target instanceof Graphics)) {
            throw new IllegalArgumentException("wrong target");
        }
        synchronized (this) {
            if (target_ != null) {
                throw new IllegalStateException("already bound");
            }
            nativeStart((Graphics) target);
            target_ = (Graphics) target;
        }
    }

    public void release() {
        synchronized (this) {
            if (target_ != null) {
                nativeFinish();
                target_ = null;
            }
        }
    }

    public void glActiveTexture(int texture) { nativeGlActiveTexture(texture); }
    public void glAlphaFunc(int func, float ref) { nativeGlAlphaFunc(func, ref); }
    public void glBindTexture(int target, int texture) { nativeGlBindTexture(target, texture); }
    public void glBlendFunc(int sfactor, int dfactor) { nativeGlBlendFunc(sfactor, dfactor); }
    public void glClear(int mask) { nativeGlClear(mask); }
    public void glClearColor(float red, float green, float blue, float alpha) { nativeGlClearColor(red, green, blue, alpha); }
    public void glClearDepthf(float depth) { nativeGlClearDepthf(depth); }
    public void glClearStencil(int s) { nativeGlClearStencil(s); }
    public void glClientActiveTexture(int texture) { nativeGlClientActiveTexture(texture); }
    public void glColor4f(float red, float green, float blue, float alpha) { nativeGlColor4f(red, green, blue, alpha); }
    public void glColor4ub(byte red, byte green, byte blue, byte alpha) { nativeGlColor4ub(red, green, blue, alpha); }
    public void glColorMask(boolean red, boolean green, boolean blue, boolean alpha) { nativeGlColorMask(red, green, blue, alpha); }
    public void glCopyTexImage2D(int target, int level, int internalformat, int x, int y, int width, int height, int border) { nativeGlCopyTexImage2D(target, level, internalformat, x, y, width, height, border); }
    public void glCopyTexSubImage2D(int target, int level, int xoffset, int yoffset, int x, int y, int width, int height) { nativeGlCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height); }
    public void glCullFace(int mode) { nativeGlCullFace(mode); }
    public void glCurrentPaletteMatrixOES(int matrixpaletteindex) { nativeGlCurrentPaletteMatrixOES(matrixpaletteindex); }
    public void glDepthFunc(int func) { nativeGlDepthFunc(func); }
    public void glDepthMask(boolean flag) { nativeGlDepthMask(flag); }
    public void glDepthRangef(float zNear, float zFar) { nativeGlDepthRangef(zNear, zFar); }
    public void glDisable(int cap) { nativeGlDisable(cap); }
    public void glDrawTexfOES(float x, float y, float z, float width, float height) { nativeGlDrawTexfOES(x, y, z, width, height); }
    public void glDrawTexiOES(int x, int y, int z, int width, int height) { nativeGlDrawTexiOES(x, y, z, width, height); }
    public void glDrawTexsOES(short x, short y, short z, short width, short height) { nativeGlDrawTexsOES(x, y, z, width, height); }
    public void glEnable(int cap) { nativeGlEnable(cap); }
    public void glFlush() { nativeGlFlush(); }
    public void glFogf(int pname, float param) { nativeGlFogf(pname, param); }
    public void glFrontFace(int mode) { nativeGlFrontFace(mode); }
    public void glFrustumf(float left, float right, float bottom, float top, float zNear, float zFar) { nativeGlFrustumf(left, right, bottom, top, zNear, zFar); }
    public void glHint(int target, int mode) { nativeGlHint(target, mode); }
    public void glLightModelf(int pname, float param) { nativeGlLightModelf(pname, param); }
    public void glLightf(int light, int pname, float param) { nativeGlLightf(light, pname, param); }
    public void glLineWidth(float width) { nativeGlLineWidth(width); }
    public void glLoadIdentity() { nativeGlLoadIdentity(); }
    public void glLoadPaletteFromModelViewMatrixOES() { nativeGlLoadPaletteFromModelViewMatrixOES(); }
    public void glLogicOp(int opcode) { nativeGlLogicOp(opcode); }
    public void glMaterialf(int face, int pname, float param) { nativeGlMaterialf(face, pname, param); }
    public void glMatrixMode(int mode) { nativeGlMatrixMode(mode); }
    public void glMultiTexCoord4f(int target, float s, float t, float r, float q) { nativeGlMultiTexCoord4f(target, s, t, r, q); }
    public void glNormal3f(float nx, float ny, float nz) { nativeGlNormal3f(nx, ny, nz); }
    public void glOrthof(float left, float right, float bottom, float top, float zNear, float zFar) { nativeGlOrthof(left, right, bottom, top, zNear, zFar); }
    public void glPixelStorei(int pname, int param) { nativeGlPixelStorei(pname, param); }
    public void glPointParameterf(int pname, float param) { nativeGlPointParameterf(pname, param); }
    public void glPointSize(float size) { nativeGlPointSize(size); }
    public void glPolygonOffset(float factor, float units) { nativeGlPolygonOffset(factor, units); }
    public void glPopMatrix() { nativeGlPopMatrix(); }
    public void glPushMatrix() { nativeGlPushMatrix(); }
    public void glRotatef(float angle, float x, float y, float z) { nativeGlRotatef(angle, x, y, z); }
    public void glSampleCoverage(float value, boolean invert) { nativeGlSampleCoverage(value, invert); }
    public void glScalef(float x, float y, float z) { nativeGlScalef(x, y, z); }
    public void glScissor(int x, int y, int width, int height) { nativeGlScissor(x, y, width, height); }
    public void glShadeModel(int mode) { nativeGlShadeModel(mode); }
    public void glStencilFunc(int func, int ref, int mask) { nativeGlStencilFunc(func, ref, mask); }
    public void glStencilMask(int mask) { nativeGlStencilMask(mask); }
    public void glStencilOp(int fail, int zfail, int zpass) { nativeGlStencilOp(fail, zfail, zpass); }
    public void glTexEnvf(int target, int pname, float param) { nativeGlTexEnvf(target, pname, param); }
    public void glTexEnvi(int target, int pname, int param) { nativeGlTexEnvi(target, pname, param); }
    public void glTexParameterf(int target, int pname, float param) { nativeGlTexParameterf(target, pname, param); }
    public void glTexParameteri(int target, int pname, int param) { nativeGlTexParameteri(target, pname, param); }
    public void glTranslatef(float x, float y, float z) { nativeGlTranslatef(x, y, z); }
    public void glViewport(int x, int y, int width, int height) { nativeGlViewport(x, y, width, height); }
    public int glGetError() { return nativeGlGetError(); }
    public String glGetString(int name) { return nativeGlGetString(name); }
    public boolean glIsBuffer(int buffer) { return nativeGlIsBuffer(buffer); }
    public boolean glIsEnabled(int cap) { return nativeGlIsEnabled(cap); }
    public boolean glIsTexture(int texture) { return nativeGlIsTexture(texture); }
    public void glDeleteTextures(int[] textures) { nativeGlDeleteTextures(textures); }
    public void glGenTextures(int[] textures) { nativeGlGenTextures(textures); }
    public void glDeleteBuffers(int[] buffers) { nativeGlDeleteBuffers(buffers); }
    public void glGenBuffers(int[] buffers) { nativeGlGenBuffers(buffers); }
    public void glFogfv(int pname, float[] params) { nativeGlFogfv(pname, params); }
    public void glLightModelfv(int pname, float[] params) { nativeGlLightModelfv(pname, params); }
    public void glLightfv(int light, int pname, float[] params) { nativeGlLightfv(light, pname, params); }
    public void glGetLightfv(int light, int pname, float[] params) { nativeGlGetLightfv(light, pname, params); }
    public void glMaterialfv(int face, int pname, float[] params) { nativeGlMaterialfv(face, pname, params); }
    public void glGetMaterialfv(int face, int pname, float[] params) { nativeGlGetMaterialfv(face, pname, params); }
    public void glLoadMatrixf(float[] m) { nativeGlLoadMatrixf(m); }
    public void glMultMatrixf(float[] m) { nativeGlMultMatrixf(m); }
    public void glTexEnvfv(int target, int pname, float[] params) { nativeGlTexEnvfv(target, pname, params); }
    public void glGetTexEnvfv(int target, int pname, float[] params) { nativeGlGetTexEnvfv(target, pname, params); }
    public void glTexEnviv(int target, int pname, int[] params) { nativeGlTexEnviv(target, pname, params); }
    public void glGetTexEnviv(int target, int pname, int[] params) { nativeGlGetTexEnviv(target, pname, params); }
    public void glTexParameterfv(int target, int pname, float[] params) { nativeGlTexParameterfv(target, pname, params); }
    public void glGetTexParameterfv(int target, int pname, float[] params) { nativeGlGetTexParameterfv(target, pname, params); }
    public void glTexParameteriv(int target, int pname, int[] params) { nativeGlTexParameteriv(target, pname, params); }
    public void glGetTexParameteriv(int target, int pname, int[] params) { nativeGlGetTexParameteriv(target, pname, params); }
    public void glPointParameterfv(int pname, float[] params) { nativeGlPointParameterfv(pname, params); }
    public void glClipPlanef(int plane, float[] equation) { nativeGlClipPlanef(plane, equation); }
    public void glGetClipPlanef(int plane, float[] equation) { nativeGlGetClipPlanef(plane, equation); }
    public void glGetBufferParameteriv(int target, int pname, int[] params) { nativeGlGetBufferParameteriv(target, pname, params); }
    public void glGetIntegerv(int pname, int[] params) { nativeGlGetIntegerv(pname, params); }
    public void glGetFloatv(int pname, float[] params) { nativeGlGetFloatv(pname, params); }
    public void glGetBooleanv(int pname, boolean[] params) { nativeGlGetBooleanv(pname, params); }
    public void glVertexPointer(int size, int type, int stride, Buffer pointer) { nativeGlVertexPointer(size, type, stride, pointer); }
    public void glVertexPointer(int size, int type, int stride, int offset) { nativeGlVertexPointer(size, type, stride, offset); }
    public void glNormalPointer(int type, int stride, Buffer pointer) { nativeGlNormalPointer(type, stride, pointer); }
    public void glNormalPointer(int type, int stride, int offset) { nativeGlNormalPointer(type, stride, offset); }
    public void glColorPointer(int size, int type, int stride, Buffer pointer) { nativeGlColorPointer(size, type, stride, pointer); }
    public void glColorPointer(int size, int type, int stride, int offset) { nativeGlColorPointer(size, type, stride, offset); }
    public void glTexCoordPointer(int size, int type, int stride, Buffer pointer) { nativeGlTexCoordPointer(size, type, stride, pointer); }
    public void glTexCoordPointer(int size, int type, int stride, int offset) { nativeGlTexCoordPointer(size, type, stride, offset); }
    public void glWeightPointerOES(int size, int type, int stride, Buffer pointer) { nativeGlWeightPointerOES(size, type, stride, pointer); }
    public void glWeightPointerOES(int size, int type, int stride, int offset) { nativeGlWeightPointerOES(size, type, stride, offset); }
    public void glMatrixIndexPointerOES(int size, int type, int stride, Buffer pointer) { nativeGlMatrixIndexPointerOES(size, type, stride, pointer); }
    public void glMatrixIndexPointerOES(int size, int type, int stride, int offset) { nativeGlMatrixIndexPointerOES(size, type, stride, offset); }
    public void glPointSizePointerOES(int type, int stride, Buffer pointer) { nativeGlPointSizePointerOES(type, stride, pointer); }
    public void glPointSizePointerOES(int type, int stride, int offset) { nativeGlPointSizePointerOES(type, stride, offset); }
    public void glEnableClientState(int array) { nativeGlEnableClientState(array); }
    public void glDisableClientState(int array) { nativeGlDisableClientState(array); }
    public void glBindBuffer(int target, int buffer) { nativeGlBindBuffer(target, buffer); }
    public void glBufferData(int target, Buffer data, int usage) { nativeGlBufferData(target, data, usage); }
    public void glBufferSubData(int target, int offset, Buffer data) { nativeGlBufferSubData(target, offset, data); }
    public void glDrawArrays(int mode, int first, int count) { nativeGlDrawArrays(mode, first, count); }
    public void glDrawElements(int mode, int type, Buffer indices) { nativeGlDrawElements(mode, type, indices); }
    public void glDrawElements(int mode, int count, int type, int offset) { nativeGlDrawElements(mode, count, type, offset); }
    public void glTexImage2D(int target, int level, int internalformat, int width, int height, int border, int format, int type, Buffer pixels) { nativeGlTexImage2D(target, level, internalformat, width, height, border, format, type, pixels); }
    public void glTexSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, int type, Buffer pixels) { nativeGlTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels); }
    public void glCompressedTexImage2D(int target, int level, int internalformat, int width, int height, int border, ByteBuffer data) { nativeGlCompressedTexImage2D(target, level, internalformat, width, height, border, data); }
    public void glCompressedTexSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, ByteBuffer data) { nativeGlCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format, data); }
    public void glReadPixels(int x, int y, int width, int height, int format, int type, Buffer pixels) { nativeGlReadPixels(x, y, width, height, format, type, pixels); }

    private static native boolean nativeGetOpglSupport();
    private static native void nativeInitialize();
    private static native void nativeStart(Graphics target);
    private static native void nativeFinish();

    private native void nativeGlActiveTexture(int texture);
    private native void nativeGlAlphaFunc(int func, float ref);
    private native void nativeGlBindTexture(int target, int texture);
    private native void nativeGlBlendFunc(int sfactor, int dfactor);
    private native void nativeGlClear(int mask);
    private native void nativeGlClearColor(float red, float green, float blue, float alpha);
    private native void nativeGlClearDepthf(float depth);
    private native void nativeGlClearStencil(int s);
    private native void nativeGlClientActiveTexture(int texture);
    private native void nativeGlColor4f(float red, float green, float blue, float alpha);
    private native void nativeGlColor4ub(byte red, byte green, byte blue, byte alpha);
    private native void nativeGlColorMask(boolean red, boolean green, boolean blue, boolean alpha);
    private native void nativeGlCopyTexImage2D(int target, int level, int internalformat, int x, int y, int width, int height, int border);
    private native void nativeGlCopyTexSubImage2D(int target, int level, int xoffset, int yoffset, int x, int y, int width, int height);
    private native void nativeGlCullFace(int mode);
    private native void nativeGlCurrentPaletteMatrixOES(int matrixpaletteindex);
    private native void nativeGlDepthFunc(int func);
    private native void nativeGlDepthMask(boolean flag);
    private native void nativeGlDepthRangef(float zNear, float zFar);
    private native void nativeGlDisable(int cap);
    private native void nativeGlDrawTexfOES(float x, float y, float z, float width, float height);
    private native void nativeGlDrawTexiOES(int x, int y, int z, int width, int height);
    private native void nativeGlDrawTexsOES(short x, short y, short z, short width, short height);
    private native void nativeGlEnable(int cap);
    private native void nativeGlFlush();
    private native void nativeGlFogf(int pname, float param);
    private native void nativeGlFrontFace(int mode);
    private native void nativeGlFrustumf(float left, float right, float bottom, float top, float zNear, float zFar);
    private native void nativeGlHint(int target, int mode);
    private native void nativeGlLightModelf(int pname, float param);
    private native void nativeGlLightf(int light, int pname, float param);
    private native void nativeGlLineWidth(float width);
    private native void nativeGlLoadIdentity();
    private native void nativeGlLoadPaletteFromModelViewMatrixOES();
    private native void nativeGlLogicOp(int opcode);
    private native void nativeGlMaterialf(int face, int pname, float param);
    private native void nativeGlMatrixMode(int mode);
    private native void nativeGlMultiTexCoord4f(int target, float s, float t, float r, float q);
    private native void nativeGlNormal3f(float nx, float ny, float nz);
    private native void nativeGlOrthof(float left, float right, float bottom, float top, float zNear, float zFar);
    private native void nativeGlPixelStorei(int pname, int param);
    private native void nativeGlPointParameterf(int pname, float param);
    private native void nativeGlPointSize(float size);
    private native void nativeGlPolygonOffset(float factor, float units);
    private native void nativeGlPopMatrix();
    private native void nativeGlPushMatrix();
    private native void nativeGlRotatef(float angle, float x, float y, float z);
    private native void nativeGlSampleCoverage(float value, boolean invert);
    private native void nativeGlScalef(float x, float y, float z);
    private native void nativeGlScissor(int x, int y, int width, int height);
    private native void nativeGlShadeModel(int mode);
    private native void nativeGlStencilFunc(int func, int ref, int mask);
    private native void nativeGlStencilMask(int mask);
    private native void nativeGlStencilOp(int fail, int zfail, int zpass);
    private native void nativeGlTexEnvf(int target, int pname, float param);
    private native void nativeGlTexEnvi(int target, int pname, int param);
    private native void nativeGlTexParameterf(int target, int pname, float param);
    private native void nativeGlTexParameteri(int target, int pname, int param);
    private native void nativeGlTranslatef(float x, float y, float z);
    private native void nativeGlViewport(int x, int y, int width, int height);
    private native int nativeGlGetError();
    private native String nativeGlGetString(int name);
    private native boolean nativeGlIsBuffer(int buffer);
    private native boolean nativeGlIsEnabled(int cap);
    private native boolean nativeGlIsTexture(int texture);
    private native void nativeGlDeleteTextures(int[] textures);
    private native void nativeGlGenTextures(int[] textures);
    private native void nativeGlDeleteBuffers(int[] buffers);
    private native void nativeGlGenBuffers(int[] buffers);
    private native void nativeGlFogfv(int pname, float[] params);
    private native void nativeGlLightModelfv(int pname, float[] params);
    private native void nativeGlLightfv(int light, int pname, float[] params);
    private native void nativeGlGetLightfv(int light, int pname, float[] params);
    private native void nativeGlMaterialfv(int face, int pname, float[] params);
    private native void nativeGlGetMaterialfv(int face, int pname, float[] params);
    private native void nativeGlLoadMatrixf(float[] m);
    private native void nativeGlMultMatrixf(float[] m);
    private native void nativeGlTexEnvfv(int target, int pname, float[] params);
    private native void nativeGlGetTexEnvfv(int target, int pname, float[] params);
    private native void nativeGlTexEnviv(int target, int pname, int[] params);
    private native void nativeGlGetTexEnviv(int target, int pname, int[] params);
    private native void nativeGlTexParameterfv(int target, int pname, float[] params);
    private native void nativeGlGetTexParameterfv(int target, int pname, float[] params);
    private native void nativeGlTexParameteriv(int target, int pname, int[] params);
    private native void nativeGlGetTexParameteriv(int target, int pname, int[] params);
    private native void nativeGlPointParameterfv(int pname, float[] params);
    private native void nativeGlClipPlanef(int plane, float[] equation);
    private native void nativeGlGetClipPlanef(int plane, float[] equation);
    private native void nativeGlGetBufferParameteriv(int target, int pname, int[] params);
    private native void nativeGlGetIntegerv(int pname, int[] params);
    private native void nativeGlGetFloatv(int pname, float[] params);
    private native void nativeGlGetBooleanv(int pname, boolean[] params);
    private native void nativeGlVertexPointer(int size, int type, int stride, Buffer pointer);
    private native void nativeGlVertexPointer(int size, int type, int stride, int offset);
    private native void nativeGlNormalPointer(int type, int stride, Buffer pointer);
    private native void nativeGlNormalPointer(int type, int stride, int offset);
    private native void nativeGlColorPointer(int size, int type, int stride, Buffer pointer);
    private native void nativeGlColorPointer(int size, int type, int stride, int offset);
    private native void nativeGlTexCoordPointer(int size, int type, int stride, Buffer pointer);
    private native void nativeGlTexCoordPointer(int size, int type, int stride, int offset);
    private native void nativeGlWeightPointerOES(int size, int type, int stride, Buffer pointer);
    private native void nativeGlWeightPointerOES(int size, int type, int stride, int offset);
    private native void nativeGlMatrixIndexPointerOES(int size, int type, int stride, Buffer pointer);
    private native void nativeGlMatrixIndexPointerOES(int size, int type, int stride, int offset);
    private native void nativeGlPointSizePointerOES(int type, int stride, Buffer pointer);
    private native void nativeGlPointSizePointerOES(int type, int stride, int offset);
    private native void nativeGlEnableClientState(int array);
    private native void nativeGlDisableClientState(int array);
    private native void nativeGlBindBuffer(int target, int buffer);
    private native void nativeGlBufferData(int target, Buffer data, int usage);
    private native void nativeGlBufferSubData(int target, int offset, Buffer data);
    private native void nativeGlDrawArrays(int mode, int first, int count);
    private native void nativeGlDrawElements(int mode, int type, Buffer indices);
    private native void nativeGlDrawElements(int mode, int count, int type, int offset);
    private native void nativeGlTexImage2D(int target, int level, int internalformat, int width, int height, int border, int format, int type, Buffer pixels);
    private native void nativeGlTexSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, int type, Buffer pixels);
    private native void nativeGlCompressedTexImage2D(int target, int level, int internalformat, int width, int height, int border, ByteBuffer data);
    private native void nativeGlCompressedTexSubImage2D(int target, int level, int xoffset, int yoffset, int width, int height, int format, ByteBuffer data);
    private native void nativeGlReadPixels(int x, int y, int width, int height, int format, int type, Buffer pixels);
}
