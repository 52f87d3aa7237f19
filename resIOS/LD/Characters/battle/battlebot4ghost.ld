{
    "GD": "battlebot4ghost"
}
